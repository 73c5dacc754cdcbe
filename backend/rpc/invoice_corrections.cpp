/*
 * Lets managers change the paid amount of a posted invoice, void one, or look at a driver's day.
 * Both corrections follow one path: check the caller, then the arguments, then run a transaction
 * that loads the invoice, updates it, moves the customer's balance and notifies the managers. A
 * void also reverses the stock and the damaged returns. Every step returns a Result, and the first
 * error ends the work and becomes the answer. The inspection only reads, so it opens no
 * transaction.
 */
#include "backend/rpc/invoice_corrections.h"

#include <cmath>

#include "backend/core/instant.h"
#include "backend/mutations/payload.h"
#include "backend/store/correction_store.h"
#include "backend/store/ledger_store.h"

namespace zelvora::backend::rpc {

namespace {

using mutations::Payload;
using mutations::rejection;
using nlohmann::json;

// Both limits are inclusive and apply after trimming, counted in bytes: "   ab  " comes down to 2
// and is refused, while "fix" passes.
constexpr std::size_t kMinReasonLength = 3;
constexpr std::size_t kMaxReasonLength = 1000;

// Each refusal has a code of its own, which the manager's device turns into a sentence.
constexpr std::string_view kReasonRequired = "CORRECTION_REASON_REQUIRED";
constexpr std::string_view kInvalidPaid = "INVALID_PAID_AMOUNT";
constexpr std::string_view kNotFound = "INVOICE_NOT_FOUND";
constexpr std::string_view kAlreadyVoided = "INVOICE_ALREADY_VOIDED";

Result<Ok> checkManager(const auth::Principal& principal) {
  if (!principal.isManager() || !principal.isActive) {
    return rejection("FORBIDDEN", "invoices are corrected by managers");
  }
  return Ok{};
}

// Text of nothing but blanks gives an empty string. The early return is needed because substr
// throws when it starts at npos.
std::string trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  // For " ab " the first kept position is 1 and the last is 2, so 2 - 1 + 1 = 2 characters are
  // taken.
  return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// A missing reason is treated as an empty one, so it gets the same refusal as a reason that is too
// short.
Result<std::string> reasonOf(const Payload& args) {
  const auto reason = trimmed(args.text("p_reason").value_or(""));
  if (reason.size() < kMinReasonLength || reason.size() > kMaxReasonLength) {
    return rejection(kReasonRequired, "a correction needs a clear reason");
  }
  return reason;
}

// The company's invoice that is still posted.
Result<store::PostedInvoice> postedInvoice(store::Database& db, const auth::Principal& principal,
                                           const Payload& args) {
  auto id = args.requireText("p_invoice_id");
  if (!id) return id.error();
  auto invoice = store::findInvoice(db, principal.companyId, id.value());
  if (!invoice) return invoice.error();
  // A lookup that failed has returned its own error above; here the lookup worked but found
  // nothing.
  if (!invoice.value()) return rejection(kNotFound, "no invoice " + id.value());
  // Both corrections pass through this check. Without it a second void would take the balance and
  // the stock back again.
  if (invoice.value()->status == "voided") {
    return rejection(kAlreadyVoided, "invoice " + id.value() + " is voided");
  }
  return *invoice.value();
}

// A user who is not found gives an empty name, not an error, so the amendment goes on and its
// history entry has a blank name.
Result<std::string> managerName(store::Database& db, const auth::Principal& principal) {
  auto user = store::findUser(db, principal.companyId, principal.userId);
  if (!user) return user.error();
  return user.value() ? user.value()->fullName : std::string();
}

}  // namespace

Result<json> amendInvoice(store::Database& db, const auth::Principal& principal, const json& args,
                          std::int64_t nowMs) {
  if (auto allowed = checkManager(principal); !allowed) return allowed.error();
  const Payload p(args);
  auto reason = reasonOf(p);
  if (!reason) return reason.error();
  // Missing, non-numeric and negative amounts stop here, while 0 is valid and means nothing was
  // paid. The second read then needs the amount as an integer and refuses one that cannot be given
  // as such.
  const auto newPaid = p.number("p_new_paid_minor");
  if (!newPaid || *newPaid < 0) return rejection(kInvalidPaid, "a paid amount of at least 0");
  const auto paid = p.integer("p_new_paid_minor");
  if (!paid) return rejection(kInvalidPaid, "a paid amount out of range");
  // The invoice is read inside the transaction, so the old paid amount used below belongs to the
  // same unit of work as the writes.
  return store::inTransaction(db, [&]() -> Result<json> {
    auto invoice = postedInvoice(db, principal, p);
    if (!invoice) return invoice.error();
    auto name = managerName(db, principal);
    if (!name) return name.error();
    const std::string at = formatInstant(nowMs);
    // Starts from the history already on the invoice, and the new entry is appended before the
    // invoice is written, so earlier amendments are kept.
    store::Amendment amendment{*paid, p.text("p_notes"), reason.value(), at,
                               invoice.value().history};
    amendment.history.push_back({{"amended_by_name", name.value()},
                                 {"amended_at", at},
                                 {"reason", reason.value()},
                                 {"old_paid_minor", invoice.value().paid},
                                 {"new_paid_minor", *paid}});
    if (auto done = store::amendInvoice(db, principal.companyId, invoice.value().id, amendment);
        !done) {
      return done.error();
    }
    // The balance moves by old minus new payment: from 50 to 120 paid is -70, because the customer
    // owes that much less. Lowering the payment gives a positive change.
    if (auto moved = store::moveCustomerBalance(db, principal.companyId, invoice.value().customerId,
                                                invoice.value().paid - *paid);
        !moved) {
      return moved.error();
    }
    // The notice is part of the same transaction, so failing to write it fails the amendment too.
    auto noticed = store::notifyManagers(
        db, principal.companyId,
        {"invoice_amended", "تعديل الفاتورة #" + std::to_string(invoice.value().number),
         reason.value(), "invoice", invoice.value().id},
        nowMs);
    if (!noticed) return noticed.error();
    return json{{"ok", true}, {"invoice_id", invoice.value().id}, {"paid_minor", *paid}};
  });
}

Result<json> voidInvoice(store::Database& db, const auth::Principal& principal, const json& args,
                         std::int64_t nowMs) {
  if (auto allowed = checkManager(principal); !allowed) return allowed.error();
  const Payload p(args);
  auto reason = reasonOf(p);
  if (!reason) return reason.error();
  return store::inTransaction(db, [&]() -> Result<json> {
    auto invoice = postedInvoice(db, principal, p);
    if (!invoice) return invoice.error();
    const auto& i = invoice.value();
    const std::string at = formatInstant(nowMs);
    if (auto done = store::markInvoiceVoided(db, principal.companyId, i.id, reason.value(), at);
        !done) {
      return done.error();
    }
    // Takes back what the invoice still adds to the debt. With net 100 and 50 paid that is -50;
    // after an amendment to 0 paid it is -100, since the current paid amount is used.
    if (auto moved =
            store::moveCustomerBalance(db, principal.companyId, i.customerId, -(i.net - i.paid));
        !moved) {
      return moved.error();
    }
    // Stock and damaged returns are separate steps, because a damaged piece went to quarantine and
    // was never added back to the sellable stock.
    if (auto stock = store::reverseInvoiceStock(db, principal.companyId, i.id); !stock) {
      return stock.error();
    }
    if (auto damaged = store::voidQuarantineOf(db, principal.companyId, i.id, at); !damaged) {
      return damaged.error();
    }
    auto noticed =
        store::notifyManagers(db, principal.companyId,
                              {"invoice_voided", "إلغاء الفاتورة #" + std::to_string(i.number),
                               reason.value(), "invoice", i.id},
                              nowMs);
    if (!noticed) return noticed.error();
    return json{{"ok", true}, {"invoice_id", i.id}, {"status", "voided"}};
  });
}

Result<json> inspectDriverDay(store::Database& db, const auth::Principal& principal,
                              const json& args) {
  if (!principal.isManager())
    return rejection("FORBIDDEN", "drivers' days are inspected by managers");
  const Payload p(args);
  auto driverId = p.requireText("p_driver_id");
  if (!driverId) return driverId.error();
  auto date = p.requireText("p_date");
  if (!date) return date.error();
  // The user is looked up first, so an unknown id gives DRIVER_NOT_FOUND and not a day that merely
  // looks empty.
  auto driver = store::findUser(db, principal.companyId, driverId.value());
  if (!driver) return driver.error();
  if (!driver.value()) return rejection("DRIVER_NOT_FOUND", "no driver " + driverId.value());
  return store::driverDay(db, principal.companyId, driverId.value(), date.value());
}

}  // namespace zelvora::backend::rpc
