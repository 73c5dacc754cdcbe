// "invoice": a driver's sale as the device committed it. The server checks it against
// the catalogue, the customer and the seller's rights, recomputes its totals from the
// lines, numbers it, and moves the balance, the stock and the day's visit with it.

#include <algorithm>
#include <cctype>
#include <optional>

#include "backend/core/instant.h"
#include "backend/mutations/invoice_math.h"
#include "backend/mutations/mutation_context.h"
#include "backend/mutations/stated_prices.h"
#include "backend/store/document_store.h"

namespace zelvora::backend::mutations {

namespace {

using nlohmann::json;

// A carton size far beyond any real one; with the line quantity ceiling it keeps the stock
// arithmetic exact.
constexpr std::int64_t kMaxPiecesPerCarton = 1'000'000;

Error invalid(const std::string& explanation) { return rejection("VALIDATION_ERROR", explanation); }

// A value under the floor is raised, not refused: a stated quantity of 0 is read as 1.
std::int64_t atLeast(std::int64_t floor, std::optional<std::int64_t> value, std::int64_t fallback) {
  return std::max(floor, value.value_or(fallback));
}

// The stock a line claims must follow from its unit and quantity.
bool basePiecesAgree(const std::string& unit, std::int64_t quantity, std::int64_t piecesPerCarton,
                     std::optional<std::int64_t> quantityMilli, std::int64_t basePieces) {
  // For weight lines the base pieces hold the grams, so the two must be equal when a weight is
  // given.
  if (unit == "kg") return !quantityMilli || *quantityMilli == basePieces;
  // Three cartons of 24 must claim 72 base pieces, and three loose pieces must claim 3. The
  // product cannot overflow because readCommon checks both ceilings before it calls this.
  return basePieces == (unit == "carton" ? quantity * piecesPerCarton : quantity);
}

// Fills the fields that sale and return lines share and checks them; the prices are left to the
// two callers. The unit comes in already reduced to one of the three known ones, since the checks
// below branch on it.
template <typename Line>
Result<Line> readCommon(MutationContext& context, const json& item, const std::string& unit) {
  if (!item.is_object()) return rejection("INVALID_MUTATION_FIELDS", "a line is not an object");
  const Payload p(item);
  Line line;
  auto id = p.requireText("id");
  if (!id) return id.error();
  auto productId = p.requireText("productId", "product_id");
  if (!productId) return productId.error();
  // The product is looked up within the user's company, so a line cannot move the stock of another
  // company's product.
  auto product = store::findProduct(context.db, context.companyId(), productId.value());
  if (!product) return product.error();
  if (!product.value()) return rejection("PRODUCT_NOT_FOUND", "no product " + productId.value());
  line.id = id.value();
  line.productId = productId.value();
  line.productName = p.text("productName", "product_name").value_or("");
  line.unit = unit;
  line.piecesPerCarton = atLeast(1, p.integer("piecesPerCarton", "pieces_per_carton"), 1);
  line.quantity = atLeast(1, p.integer("quantity"), 1);
  // A weight sent with a carton or piece line is ignored and stays unset.
  if (unit == "kg") line.quantityMilli = p.integer("quantityMilli", "quantity_milli");
  if (line.quantity > kMaxLineQuantity || line.piecesPerCarton > kMaxPiecesPerCarton) {
    return invalid("line " + line.id + " has an impossible quantity");
  }
  if (line.quantityMilli && (*line.quantityMilli < 0 || *line.quantityMilli > kMaxSafeAmount)) {
    return invalid("an impossible weight");
  }
  const auto basePieces = p.integer("basePieces", "base_pieces");
  if (basePieces && *basePieces < 0) return invalid("negative base pieces");
  // Without stated base pieces a weight line takes its grams and any other line takes 1. The check
  // below then passes only lines that really move one piece, so a line of 3 pieces or of a
  // 24-piece carton has to state its base pieces.
  line.basePieces = basePieces.value_or(line.quantityMilli.value_or(1));
  if (!basePiecesAgree(unit, line.quantity, line.piecesPerCarton, line.quantityMilli,
                       line.basePieces)) {
    return invalid("line " + line.id + " moves a stock that its quantity does not give");
  }
  return line;
}

// A missing price counts as 0, and a negative one is refused, not raised to 0.
Result<std::int64_t> price(const Payload& p, const char* camel, const char* snake) {
  const auto value = p.integer(camel, snake).value_or(0);
  if (value < 0) return invalid(std::string("a negative ") + camel);
  return value;
}

Result<SaleLine> readSaleLine(MutationContext& context, const json& item) {
  const Payload p(item);
  const auto unitText = p.text("unit").value_or("");
  // An unknown or missing unit is read as a carton for sales and as a piece for returns, in line
  // with the defaults of SaleLine and ReturnLine.
  auto line = readCommon<SaleLine>(context, item,
                                   unitText == "piece" || unitText == "kg" ? unitText : "carton");
  if (!line) return line;
  auto official = price(p, "officialUnitPriceMinor", "official_unit_price_minor");
  if (!official) return official.error();
  auto sold = price(p, "soldUnitPriceMinor", "sold_unit_price_minor");
  if (!sold) return sold.error();
  line.value().officialUnitPriceMinor = official.value();
  line.value().soldUnitPriceMinor = sold.value();
  line.value().isBonusFree = p.flag("isBonusFree", "is_bonus_free").value_or(false);
  // A bonus line is free by design, so its override flag is dropped. The flag only marks the line
  // and leads to the managers' notice; checkOverrides judges a change by the prices themselves.
  line.value().isPriceOverridden =
      !line.value().isBonusFree &&
      p.flag("isPriceOverridden", "is_price_overridden").value_or(false);
  line.value().overrideReason = p.text("overrideReason", "override_reason");
  const auto stated = p.integer("lineTotalMinor", "line_total_minor");
  // The total is recomputed from unit, quantity and sold price, and a stated one must match it to
  // the minor unit. A line that states none is accepted.
  if (stated && *stated != saleLineTotal(line.value())) {
    return invalid("line " + line.value().id + " does not add up");
  }
  return line;
}

Result<ReturnLine> readReturnLine(MutationContext& context, const json& item) {
  const Payload p(item);
  const auto unitText = p.text("unit").value_or("");
  auto line = readCommon<ReturnLine>(context, item,
                                     unitText == "carton" || unitText == "kg" ? unitText : "piece");
  if (!line) return line;
  auto unitPrice = price(p, "unitPriceMinor", "unit_price_minor");
  if (!unitPrice) return unitPrice.error();
  line.value().unitPriceMinor = unitPrice.value();
  // Only the exact text "damaged" sends the goods to quarantine later; any other condition, or
  // none, puts them back into stock.
  line.value().damaged = p.text("condition").value_or("") == "damaged";
  line.value().reason = p.text("reason");
  const auto stated = p.integer("lineTotalMinor", "line_total_minor");
  if (stated && *stated != returnLineTotal(line.value())) {
    return invalid("return " + line.value().id + " does not add up");
  }
  return line;
}

// Reads one of the payload's lists with the given reader and stops at the first line that fails,
// so an invoice is taken whole or not at all.
template <typename Line, typename Read>
Result<std::vector<Line>> readLines(MutationContext& context, const char* camel, Read read) {
  std::vector<Line> out;
  const auto* items = context.payload.list(camel);
  // A missing list is read as an empty one, so an invoice may hold only sales or only returns.
  if (items == nullptr) return out;
  // The limit is checked before the loop because reading a line costs a product lookup. It holds
  // for each list on its own.
  if (items->size() > kMaxInvoiceLines) return invalid(std::string("too many ") + camel);
  for (const auto& item : *items) {
    auto line = read(context, item);
    if (!line) return line.error();
    out.push_back(std::move(line.value()));
  }
  return out;
}

// A manager prices freely; a driver needs the right and stays within the own cap.
Result<Ok> checkOverrides(const MutationContext& context, const std::vector<SaleLine>& lines) {
  if (context.byManager()) return Ok{};
  for (const auto& line : lines) {
    // The two prices are compared instead of the line's override flag, so a changed price is
    // checked whether or not the device marked it.
    if (line.isBonusFree || line.soldUnitPriceMinor == line.officialUnitPriceMinor) continue;
    if (!context.actor.canOverridePrice) {
      return rejection("UNAUTHORIZED_PRICE_OVERRIDE",
                       "line " + line.id + " changes the price without the right to");
    }
    // This also refuses a sold price of 0 on a line that is not a bonus, even for a driver without
    // a cap, unless the official price is 0 too.
    if (!isWithinOverrideCap(line.officialUnitPriceMinor, line.soldUnitPriceMinor,
                             context.actor.maxOverridePercent)) {
      return rejection("PRICE_OVERRIDE_LIMIT_EXCEEDED",
                       "line " + line.id + " changes the price beyond the allowed cap");
    }
  }
  return Ok{};
}

Result<Ok> checkStated(const Payload& p, const char* camel, const char* snake,
                       std::int64_t computed) {
  const auto stated = p.integer(camel, snake);
  // A figure the device leaves out is not checked, and the server's own is stored.
  if (stated && *stated != computed) return invalid(std::string(camel) + " does not add up");
  return Ok{};
}

// "D", the last two letters or digits of the driver's id in upper case, "-", the number.
std::string invoiceCode(const std::string& driverId, std::int64_t number) {
  std::string letters;
  for (const char c : driverId) {
    // The casts to unsigned char are needed because isalnum and toupper are undefined for negative
    // char values, which bytes outside ASCII can be.
    if (std::isalnum(static_cast<unsigned char>(c)) != 0) {
      letters.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
    }
  }
  // An id ending in "7f-3a" gives the tail "3A", so number 42 becomes "D3A-42". An id with a
  // single usable character gives a tail of one, and an id with none gives "01".
  const std::string tail =
      letters.empty() ? "01"
                      : letters.substr(letters.size() - std::min<std::size_t>(2, letters.size()));
  return "D" + tail + "-" + std::to_string(number);
}

// The code the device printed on the shop's paper, kept when it has the device's form for this
// driver ("D", the driver's two letters, "-", a number); the office finds the invoice by it.
std::optional<std::string> deviceCode(const std::optional<std::string>& stated,
                                      const std::string& driverId) {
  if (!stated) return std::nullopt;
  // Building the code for number 0 and dropping that last digit gives the prefix, for example
  // "D3A-". Both codes thus follow one rule, and a change to invoiceCode carries over to this
  // check.
  const std::string zero = invoiceCode(driverId, 0);
  const std::string prefix = zero.substr(0, zero.size() - 1);
  // At least one and at most 16 characters must follow the prefix. A leading zero is refused, so
  // "D3A-042" cannot stand beside "D3A-42" as a second spelling of one number.
  if (stated->size() <= prefix.size() || stated->size() > prefix.size() + 16 ||
      stated->compare(0, prefix.size(), prefix) != 0 || (*stated)[prefix.size()] == '0') {
    return std::nullopt;
  }
  const bool digits = std::all_of(stated->begin() + static_cast<std::ptrdiff_t>(prefix.size()),
                                  stated->end(), [](char c) { return c >= '0' && c <= '9'; });
  return digits ? stated : std::nullopt;
}

Result<Ok> moveStockAndQuarantine(MutationContext& context, const store::InvoiceDocument& invoice) {
  // Sold goods leave the stock, hence the minus sign. Bonus lines are included: they cost nothing,
  // but the goods are still handed over.
  for (const auto& line : invoice.lines) {
    auto moved = store::moveStock(context.db, invoice.companyId, line.productId, line.unit == "kg",
                                  -stockAmount(line.unit, line.quantityMilli, line.basePieces),
                                  "sale", invoice.id);
    if (!moved) return moved;
  }
  std::int64_t index = 0;
  // The index counts all returns, not only damaged ones. If the second of two returns is damaged,
  // its quarantine id ends in "_dq_1", which keeps the ids within an invoice distinct and tied to
  // the line's position.
  for (const auto& line : invoice.returns) {
    const auto amount = stockAmount(line.unit, line.quantityMilli, line.basePieces);
    Result<Ok> done = Ok{};
    // Damaged goods go to quarantine and are not added to the stock. An amount of 0 is recorded
    // there as 1, while a sound return moves exactly its amount.
    if (line.damaged) {
      done = store::insertQuarantine(
          context.db,
          {invoice.id + "_dq_" + std::to_string(index), invoice.companyId, invoice.driverId,
           line.productId, invoice.customerId, invoice.id, amount == 0 ? 1 : amount,
           invoice.currency, returnLineTotal(line), line.reason});
    } else {
      done = store::moveStock(context.db, invoice.companyId, line.productId, line.unit == "kg",
                              amount, "return", invoice.id);
    }
    if (!done) return done;
    ++index;
  }
  return Ok{};
}

Result<Ok> notifySale(MutationContext& context, const store::InvoiceDocument& invoice) {
  std::string number = "#";
  number.append(std::to_string(invoice.number));
  auto sale = store::notifyManagers(
      context.db, invoice.companyId,
      {"new_invoice", "فاتورة جديدة " + number, invoice.driverName + " — " + invoice.customerName,
       "invoice", invoice.id},
      context.nowMs);
  // This returns both the failure of the first notice and the plain success of an invoice without
  // overrides. Only an invoice with a changed price goes on to the second notice.
  if (!sale || !invoice.totals.hasPriceOverride) return sale;
  return store::notifyManagers(
      context.db, invoice.companyId,
      {"price_override", "تعديل سعر في الفاتورة " + number,
       invoice.driverName + " — " + invoice.customerName, "invoice", invoice.id},
      context.nowMs);
}

}  // namespace

// Works in two stages. First come the duplicate answer and the checks, which end in a rejection
// without storing the invoice. Then the number is drawn and the invoice, the balance, the stock,
// the visit and the notices are written in turn, each from the same InvoiceDocument.
Result<json> applyInvoice(MutationContext& context) {
  const auto& p = context.payload;
  const std::string& id = context.entityId;
  if (const auto payloadId = p.text("id"); payloadId && *payloadId != id) {
    return rejection("INVALID_MUTATION_FIELDS", "the payload names another invoice");
  }
  // The same invoice sent again under a new mutation id is the same sale.
  auto existing = store::companyOfRow(context.db, "invoices", id);
  if (!existing) return existing.error();
  // The duplicate is answered before the rest of the payload is read, so a repeat still gets its
  // number when the catalogue, the customer or the seller's rights have changed since.
  if (existing.value()) {
    if (*existing.value() != context.companyId()) return forbidden("the invoice id is taken");
    // Only for its own seller: anyone else would learn a colleague's invoice number.
    auto number =
        store::invoiceNumberOf(context.db, context.companyId(), id, context.principal.userId);
    if (!number) return number.error();
    if (!number.value()) return forbidden("the invoice id is taken");
    return json{{"invoice_number", *number.value()}, {"duplicate_invoice", true}};
  }
  // This holds for managers as well: they can sell, but only under their own name. A missing or
  // empty driver is accepted, since the seller is taken from the signed-in user below.
  if (const auto driver = p.text("driverId", "driver_id");
      driver && !driver->empty() && *driver != context.principal.userId) {
    return forbidden("an invoice is recorded by its own seller");
  }
  auto customerId = p.requireText("customerId", "customer_id");
  if (!customerId) return customerId.error();
  auto customer = reachableCustomer(context, customerId.value());
  if (!customer) return customer.error();
  auto currency = p.requireText("currency");
  if (!currency) return currency.error();
  // The net is added to the customer's balance without conversion, so the invoice must be in the
  // account's own currency.
  if (currency.value() != customer.value().currency) {
    return rejection("CURRENCY_MISMATCH",
                     "the customer's account is in " + customer.value().currency);
  }
  auto lines = readLines<SaleLine>(context, "lines", readSaleLine);
  if (!lines) return lines.error();
  auto returns = readLines<ReturnLine>(context, "returns", readReturnLine);
  if (!returns) return returns.error();
  // A manager prices freely; a driver's stated prices are held against the catalogue's.
  if (!context.byManager()) {
    // This has to come before checkOverrides, which measures the sold price against the official
    // price the device stated. The cap means something only once that official price has itself
    // been held against the catalogue.
    if (auto held = checkStatedPrices(context, currency.value(), lines.value(), returns.value());
        !held) {
      return held.error();
    }
  }
  if (auto allowed = checkOverrides(context, lines.value()); !allowed) return allowed.error();

  store::InvoiceDocument invoice;
  invoice.id = id;
  invoice.companyId = context.companyId();
  invoice.totals = computeTotals(lines.value(), returns.value());
  invoice.paid = p.integer("paidMinor", "paid_minor").value_or(0);
  // With this ceiling and the clamped net, the subtraction net - paid further down stays well
  // inside 64 bits.
  if (invoice.paid < 0 || invoice.paid > kMaxSafeAmount)
    return invalid("an impossible paid amount");
  // The device's earlier balance is preferred, so the stored figures agree with what the device
  // computed. It serves only the invoice's own before and after figures and does not set the
  // customer's account.
  invoice.previousBalance = p.integer("previousBalanceMinor", "previous_balance_minor")
                                .value_or(customer.value().balance);
  invoice.balances = balancesAfter(invoice.previousBalance, invoice.totals.net, invoice.paid);
  for (const auto& [camel, snake, computed] :
       {std::tuple{"grossSalesMinor", "gross_sales_minor", invoice.totals.gross},
        std::tuple{"returnsTotalMinor", "returns_total_minor", invoice.totals.returns},
        std::tuple{"netTotalMinor", "net_total_minor", invoice.totals.net},
        std::tuple{"newBalanceDueMinor", "new_balance_due_minor",
                   invoice.balances.newBalanceDue}}) {
    if (auto agreed = checkStated(p, camel, snake, computed); !agreed) return agreed.error();
  }
  // The number is drawn after the last check that can reject the payload, so a refused invoice
  // does not use one up.
  auto number = store::nextInvoiceNumber(context.db, invoice.companyId);
  if (!number) return number.error();
  invoice.number = number.value();
  invoice.driverId = context.principal.userId;
  // A kept device code carries the device's number, which may differ from invoice.number. Only a
  // code made here is sure to contain the server's number.
  invoice.code = deviceCode(p.text("invoiceCode", "invoice_code"), invoice.driverId)
                     .value_or(invoiceCode(invoice.driverId, invoice.number));
  // The date is always set here, which the visit below relies on when it dereferences it.
  invoice.businessDate =
      p.text("businessDate", "business_date").value_or(businessDateOf(context.nowMs));
  invoice.customerId = customer.value().id;
  invoice.driverName = context.actor.fullName;
  invoice.customerName = customer.value().name;
  invoice.customerArea = customer.value().area;
  invoice.currency = currency.value();
  // A missing rate or one below 1 is stored as 1, the same floor convertCurrency applies.
  invoice.exchangeRate = std::max<std::int64_t>(
      1, p.integer("exchangeRateAtSale", "exchange_rate_at_sale").value_or(1));
  // One of the two equivalents is the net itself, as converting to the same currency changes
  // nothing. A net of 1000 cents at 11500 gives 115000 pounds and 1000 cents.
  invoice.equivalentSyp =
      convertCurrency(invoice.totals.net, invoice.currency, "SYP", invoice.exchangeRate);
  invoice.equivalentUsdCents =
      convertCurrency(invoice.totals.net, invoice.currency, "USD", invoice.exchangeRate);
  // A split of 0 or less is not an error; it is left unset, as if no part was paid in the other
  // currency.
  if (const auto split =
          p.integer("splitPaidOtherCurrencyMinor", "split_paid_other_currency_minor");
      split && *split > 0) {
    invoice.splitPaidOtherCurrency = split;
  }
  invoice.notes = p.text("notes");
  invoice.clientCreatedAt = p.text("createdAt", "created_at");
  // The lines are moved out here, so the steps below must read them from the invoice and no longer
  // from the local results.
  invoice.lines = std::move(lines.value());
  invoice.returns = std::move(returns.value());

  if (auto stored = store::insertInvoice(context.db, invoice); !stored) return stored.error();
  // The account is moved by a difference and not set to newBalanceDue. If the device knew of 5000
  // but the account stands at 7000, a net of 3000 with 1000 paid stores 7000 on the invoice and
  // adds 2000 to the account.
  if (auto moved = store::moveCustomerBalance(context.db, invoice.companyId, invoice.customerId,
                                              invoice.totals.net - invoice.paid);
      !moved) {
    return moved.error();
  }
  if (auto stock = moveStockAndQuarantine(context, invoice); !stock) return stock.error();
  // The visit is filed under the invoice's business date, which may be an earlier day than the
  // server's, while its completion time is the server's now.
  if (auto visit =
          store::putVisit(context.db, {invoice.companyId, invoice.driverId, invoice.customerId,
                                       *invoice.businessDate, "invoiced", invoice.id, std::nullopt,
                                       formatInstant(context.nowMs)});
      !visit) {
    return visit.error();
  }
  if (auto noticed = notifySale(context, invoice); !noticed) return noticed.error();
  // The code is returned because the device's own may have been replaced.
  return json{{"invoice_number", invoice.number}, {"invoice_code", invoice.code}};
}

}  // namespace zelvora::backend::mutations
