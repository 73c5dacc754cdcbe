/*
 * Builds a complete demo company in memory as JSON rows tagged with their table names, along with
 * the login accounts. Generator runs its steps in a fixed order, each using what earlier ones left
 * in the members: driver ids feed customers, customers feed the route plan, and the plan's
 * weekdays decide which shops get invoices. Random choices come from one seeded stream, while ids
 * and passwords come from callbacks in the inputs. Invoices move each customer's running balance,
 * which is written to the customer row once the history is done. Nothing here writes to a
 * database.
 */
#include "backend/seed/demo_company.h"

#include <algorithm>
#include <array>
#include <map>
#include <string_view>

#include "backend/core/instant.h"
#include "backend/mutations/invoice_math.h"

namespace zelvora::backend::seed {

namespace {

using nlohmann::json;
using Rng = std::mt19937_64;

// Used for every conversion and also stored on the company and on each invoice, so the amounts and
// the recorded rate agree.
constexpr std::int64_t kRate = 11500;
constexpr std::int64_t kDayMs = 86'400'000;
constexpr std::int64_t kZoneMs = 10'800'000;  // UTC+3
// The position is the weekday number used throughout: Saturday is 0 and Friday is 6. The route
// stops store it and makeHistory computes it, so reordering this list breaks both.
constexpr std::array<std::string_view, 7> kWeekdayKeys = {"sat", "sun", "mon", "tue",
                                                          "wed", "thu", "fri"};

struct Town {
  std::string_view name;
  double lat;
  double lng;
};

constexpr std::array<Town, 10> kTowns = {{
    {"السويداء", 32.7089, 36.5695},
    {"شهبا", 32.8547, 36.6294},
    {"صلخد", 32.4917, 36.7111},
    {"القريا", 32.5293, 36.5831},
    {"شقا", 32.8939, 36.6931},
    {"قنوات", 32.7556, 36.6178},
    {"عريقة", 32.9030, 36.4700},
    {"المزرعة", 32.7900, 36.4780},
    {"الكفر", 32.6320, 36.6430},
    {"ذيبين", 32.4182, 36.5772},
}};

constexpr std::array<std::string_view, 6> kShopKinds = {"سوبرماركت", "بقالية", "ميني ماركت",
                                                        "محلات",     "مركز",   "دكان"};
constexpr std::array<std::string_view, 16> kFamilies = {
    "أبو فخر",  "الحلبي",  "الأطرش",    "نصر",     "عزام",   "الشوفي", "رضوان", "الحمود",
    "أبو عساف", "القنطار", "زين الدين", "البعيني", "الخطيب", "حاطوم",  "مرشد",  "نوفل"};
constexpr std::array<std::string_view, 12> kFirstNames = {
    "سليم", "فادي", "رامي", "وسيم", "نبيل", "مازن", "جميل", "هاني", "عماد", "كمال", "سامي", "أيمن"};

// Goods sold by weight carry a carton size of 1. It never reaches their product row, but it is
// copied into the snapshot on invoice lines.
struct ProductSpec {
  std::string_view name;
  int piecesPerCarton;
  bool usd;  // priced in dollars (imported goods)
};

// The price range is in SYP even for products marked as dollar goods; makeCatalogue draws in SYP
// and converts afterwards.
struct GroupSpec {
  std::string_view name;
  bool byWeight;
  std::int64_t minPrice;  // SYP per carton, or per kg for goods by weight
  std::int64_t maxPrice;
  // The size is fixed at ten. A shorter list would still compile and leave blank products at the
  // end.
  std::array<ProductSpec, 10> products;
};

// Six groups of ten give product indexes 0 to 59. The group sold by weight must stay last, because
// makeInvoice takes returned goods from indexes 0 to 49 and expects them to have a piece price.
const std::array<GroupSpec, 6>& groupSpecs() {
  static const std::array<GroupSpec, 6> specs = {{
      {"مشروبات وعصائر",
       false,
       60'000,
       180'000,
       {{{"كولا 330 مل", 24, false},
         {"سفن أب 330 مل", 24, false},
         {"عصير برتقال 1 لتر", 12, false},
         {"عصير مانجو 250 مل", 24, false},
         {"مياه معدنية 1.5 لتر", 6, false},
         {"مياه معدنية 500 مل", 12, false},
         {"مشروب طاقة 250 مل", 24, true},
         {"عصير تفاح 1 لتر", 12, false},
         {"ليموناضة 330 مل", 24, false},
         {"شراب التوت 250 مل", 24, false}}}},
      {"معلبات",
       false,
       90'000,
       300'000,
       {{{"تونة 160 غ", 48, true},
         {"سردين 125 غ", 50, false},
         {"فول مدمس 400 غ", 24, false},
         {"حمص مسلوق 400 غ", 24, false},
         {"ذرة حلوة 340 غ", 24, false},
         {"معجون بندورة 800 غ", 12, false},
         {"فطر مقطع 400 غ", 24, false},
         {"بازلاء 400 غ", 24, false},
         {"مرتديلا 200 غ", 36, false},
         {"لحم بقري معلب 340 غ", 24, true}}}},
      {"منظفات",
       false,
       120'000,
       450'000,
       {{{"مسحوق غسيل 3 كغ", 4, false},
         {"سائل جلي 750 مل", 12, false},
         {"مبيض 1 لتر", 12, false},
         {"صابون غار", 48, false},
         {"شامبو 400 مل", 12, true},
         {"معقم أرضيات 1 لتر", 12, false},
         {"مناديل ورقية", 30, false},
         {"محارم مطبخ", 12, false},
         {"معطر جو", 12, true},
         {"سائل غسيل 2 لتر", 6, false}}}},
      {"حلويات وبسكويت",
       false,
       50'000,
       200'000,
       {{{"بسكويت شاي", 24, false},
         {"ويفر شوكولا", 24, false},
         {"شوكولا بالحليب 50 غ", 24, true},
         {"علكة نعناع", 20, false},
         {"كيك إسفنجي", 24, false},
         {"معمول تمر", 12, false},
         {"راحة حلقوم", 12, false},
         {"بسكويت مالح", 24, false},
         {"سكاكر فواكه", 20, false},
         {"حلاوة طحينية 400 غ", 12, false}}}},
      {"ألبان وأجبان",
       false,
       80'000,
       250'000,
       {{{"حليب طويل الأجل 1 لتر", 12, false},
         {"لبنة 500 غ", 12, false},
         {"جبنة مثلثات", 24, true},
         {"جبنة بيضاء 500 غ", 12, false},
         {"لبن رائب 1 كغ", 6, false},
         {"زبدة 200 غ", 24, true},
         {"قشقوان 400 غ", 12, false},
         {"حليب بودرة 900 غ", 12, true},
         {"قشطة 170 غ", 24, false},
         {"جبنة شلل 500 غ", 12, false}}}},
      {"حبوب وبقوليات بالوزن",
       true,
       9'000,
       45'000,
       {{{"عدس أحمر", 1, false},
         {"برغل ناعم", 1, false},
         {"رز مصري", 1, false},
         {"سكر أبيض", 1, false},
         {"حمص حب", 1, false},
         {"فريكة", 1, false},
         {"برغل خشن", 1, false},
         {"فاصولياء بيضاء", 1, false},
         {"عدس أخضر", 1, false},
         {"ملح خشن", 1, false}}}},
  }};
  return specs;
}

// An absent maxOverridePercent is written as JSON null, not as zero.
struct DriverSpec {
  std::string_view fullName;
  std::string_view vehicle;
  bool canOverridePrice;
  std::optional<double> maxOverridePercent;
  bool canAddCustomers;
  bool canUpdateShopGps;
  bool canCollectDebtOnly;
};

// The count of three is relied on elsewhere: demoUsernames supplies three driver names, and
// makeCustomers deals shops out with i % 3.
constexpr std::array<DriverSpec, 3> kDrivers = {{
    {"سامر أبو فخر", "كيا بونغو — 512384", true, 10.0, true, true, false},
    {"رامي الشوفي", "هيونداي بورتر — 498211", false, std::nullopt, false, true, false},
    {"فادي نصر", "سوزوكي كاري — 377205", true, std::nullopt, true, false, true},
}};

// Both ends are included, and low must not exceed high. The standard leaves the distribution's
// algorithm to the library, so one seed may give different data on different standard libraries.
std::int64_t between(Rng& rng, std::int64_t low, std::int64_t high) {
  return std::uniform_int_distribution<std::int64_t>(low, high)(rng);
}

// Rounds to the nearest multiple of step, with halves going up: 1,250 with step 500 gives 1,500 /
// 500 = 3, so 1,500, while 1,249 gives 1,000. It suits amounts of zero or more, since division
// truncates toward zero.
std::int64_t roundTo(std::int64_t value, std::int64_t step) {
  return (value + step / 2) / step * step;
}

// The demo's prices and totals follow the arithmetic the server checks invoices with.
using mutations::roundDiv;

std::int64_t convert(std::int64_t amount, const std::string& from, const std::string& to) {
  return mutations::convertCurrency(amount, from, to, kRate);
}

// Ten digits in all: the fixed "09" and eight drawn ones.
std::string phoneNumber(Rng& rng) {
  std::string phone = "09";
  for (int i = 0; i < 8; ++i) phone.push_back(static_cast<char>('0' + between(rng, 0, 9)));
  return phone;
}

// The list must not be empty, or the upper bound would be -1, below the lower one.
template <typename Array>
std::string_view any(Rng& rng, const Array& items) {
  return items[static_cast<std::size_t>(
      between(rng, 0, static_cast<std::int64_t>(items.size()) - 1))];
}

// Keeps the finished row next to the plain numbers makeInvoice calculates with. Prices are in the
// product's own currency. Goods by weight fill only pricePerKg; the others fill only the carton
// and piece prices.
struct Product {
  json row;
  bool byWeight = false;
  std::string currency;
  std::int64_t cartonPrice = 0;
  std::int64_t piecePrice = 0;
  std::int64_t pricePerKg = 0;
  int piecesPerCarton = 1;
};

// The row starts incomplete: makeRoutePlan adds visit_days, and makeHistory adds balance_minor
// and, where there was a visit, last_visit_at.
struct Customer {
  json row;
  std::string driverId;  // empty: unassigned
  // Stays -1 for a shop without a driver, which therefore gets no route stop and no invoice.
  int weekday = -1;
  std::string currency;
  // Running balance in the customer's currency. It starts at the opening balance and changes with
  // each invoice.
  std::int64_t balance = 0;
  std::string lastVisitAt;
};

class Generator {
 public:
  explicit Generator(const DemoInputs& inputs) : in_(inputs), rng_(inputs.seed) {}

  // The order matters: every later row needs the company id, customers index into the driver ids,
  // and history needs products, customers and weekdays. Call it once per Generator, since the
  // steps append to the members.
  DemoCompany run() {
    makeCompany();
    makeAccounts();
    makeCatalogue();
    makeCustomers();
    makeRoutePlan();
    makeHistory();
    makeNotifications();
    return assemble();
  }

 private:
  std::string at(std::int64_t ms) const { return formatInstant(ms); }

  void makeCompany() {
    companyId_ = in_.newId();
    // The first company has the plain name; the one with ordinal 2 gets " 2" appended.
    const std::string suffix = in_.ordinal == 1 ? "" : " " + std::to_string(in_.ordinal);
    company_ = {
        {"id", companyId_},
        {"name", "شركة جبل العرب للتوزيع" + suffix},
        {"code", "ZV-DEMO-" + std::to_string(in_.ordinal)},
        {"manager_name", "نزار الأطرش"},
        {"phone", "016 234 5678"},
        {"address", "السويداء — شارع الشهداء، بناء الخطيب"},
        {"invoice_footer_note", "شكراً لتعاملكم معنا — البضاعة المباعة لا ترد إلا بموافقة الشركة"},
        {"default_currency", "SYP"},
        {"active_exchange_rate", kRate},
        {"allow_manager_create_drivers", true},
        {"syp_treasury", 0},
        {"usd_treasury_cents", 0}};
  }

  // Draws a phone number, so each call also advances the shared random stream.
  json profile(const std::string& id, std::string_view role, std::string_view fullName,
               const std::string& username) {
    return {{"id", id},
            {"company_id", companyId_},
            {"role", role},
            {"full_name", fullName},
            {"username", username},
            {"phone", phoneNumber(rng_)},
            {"is_active", true}};
  }

  void makeAccounts() {
    // Index 0 is the manager's name and index i + 1 belongs to driver i.
    const auto names = demoUsernames(in_.ordinal);
    const std::string managerId = in_.newId();
    profiles_.push_back(profile(managerId, "manager", "نزار الأطرش", names[0]));
    // The password goes only into the account entry; the profile row holds none.
    accounts_.push_back({"manager", names[0], in_.newPassword(), managerId});
    for (std::size_t i = 0; i < kDrivers.size(); ++i) {
      const auto& spec = kDrivers[i];
      const std::string id = in_.newId();
      auto row = profile(id, "driver", spec.fullName, names[i + 1]);
      row["vehicle_name"] = spec.vehicle;
      row["can_override_price"] = spec.canOverridePrice;
      row["max_override_percent"] =
          spec.maxOverridePercent ? json(*spec.maxOverridePercent) : json();
      row["can_add_customers"] = spec.canAddCustomers;
      row["can_update_shop_gps"] = spec.canUpdateShopGps;
      row["can_collect_debt_only"] = spec.canCollectDebtOnly;
      profiles_.push_back(std::move(row));
      accounts_.push_back({"driver", names[i + 1], in_.newPassword(), id});
      // These two lists are filled together, so one index finds both a driver's id and name.
      // makeInvoice relies on that.
      driverIds_.push_back(id);
      driverNames_.emplace_back(spec.fullName);
    }
  }

  void makeCatalogue() {
    int sortOrder = 0;
    for (const auto& group : groupSpecs()) {
      const std::string groupId = in_.newId();
      groups_.push_back({{"id", groupId},
                         {"company_id", companyId_},
                         {"name", group.name},
                         {"sort_order", sortOrder}});
      int index = 0;
      for (const auto& spec : group.products) {
        Product product;
        product.byWeight = group.byWeight;
        product.currency = spec.usd ? "USD" : "SYP";
        product.piecesPerCarton = spec.piecesPerCarton;
        // The SKU joins the group's number, counted from 1, with 100 plus the item's index: the
        // third item of the second group is "ZV-2102".
        json row = {{"id", in_.newId()},
                    {"company_id", companyId_},
                    {"group_id", groupId},
                    {"name", spec.name},
                    {"sku", "ZV-" + std::to_string(sortOrder + 1) + std::to_string(100 + index)},
                    {"base_currency", product.currency},
                    {"is_active", true}};
        if (group.byWeight) {
          product.pricePerKg = roundTo(between(rng_, group.minPrice, group.maxPrice), 250);
          row["sale_mode"] = "weight";
          row["price_per_kg_minor"] = product.pricePerKg;
          // Weights are in thousandths of a kilogram, so packages alternate between 25 kg and 50
          // kg, and the stock below is a whole number of kilograms.
          row["package_weight_milli"] = index % 2 == 0 ? 25'000 : 50'000;
          row["warehouse_weight_milli"] = between(rng_, 200, 2000) * 1000;
        } else {
          const std::int64_t syp = roundTo(between(rng_, group.minPrice, group.maxPrice), 500);
          // Dollar goods are rounded again after conversion, to steps of 50 minor units: a
          // converted 1,739 becomes 1,750.
          product.cartonPrice = spec.usd ? roundTo(convert(syp, "SYP", "USD"), 50) : syp;
          // The divided price is both the "auto" piece price and the base for the custom one
          // below. If roundDiv yields no value, the price becomes 0.
          product.piecePrice = roundDiv(product.cartonPrice, spec.piecesPerCarton).value_or(0);
          row["sale_mode"] = "unit";
          row["pieces_per_carton"] = spec.piecesPerCarton;
          row["carton_price_minor"] = product.cartonPrice;
          // Picks the fourth and eighth item of each group. A divided price of 4,167 SYP becomes
          // 4,375 with five percent added, 4,625 with the extra 250, and 4,750 after rounding to
          // 250. For dollar goods the extra amount and the step are 5.
          if (index % 4 == 3) {
            // A rounded-up piece price, as shops are charged for broken cartons.
            product.piecePrice =
                roundTo(product.piecePrice * 105 / 100 + (spec.usd ? 5 : 250), spec.usd ? 5 : 250);
            row["piece_price_mode"] = "custom";
            row["custom_piece_price_minor"] = product.piecePrice;
          } else {
            // No piece price is written to the row in this mode; the divided one stays in Product
            // for the invoices.
            row["piece_price_mode"] = "auto";
          }
          // Stock is counted in pieces but always amounts to 20 to 200 full cartons.
          row["warehouse_base_pieces"] = between(rng_, 20, 200) * spec.piecesPerCarton;
        }
        product.row = std::move(row);
        products_.push_back(std::move(product));
        ++index;
      }
      ++sortOrder;
    }
  }

  // The first 72 of 80 shops are dealt to the three drivers in turn, 24 each, and the last eight
  // stay unassigned. Towns repeat every ten shops, so each driver gets shops in all ten towns.
  void makeCustomers() {
    constexpr int kCustomers = 80;
    constexpr int kAssigned = 72;
    for (int i = 0; i < kCustomers; ++i) {
      const auto& town = kTowns[static_cast<std::size_t>(i) % kTowns.size()];
      Customer customer;
      // Gives ten dollar customers: numbers 5, 13, 21 and so on up to 77.
      customer.currency = i % 8 == 5 ? "USD" : "SYP";
      const bool usd = customer.currency == "USD";
      // Drawn once and used for both the shop's name and its owner's, so the two match.
      const std::string family(any(rng_, kFamilies));
      // Every fifth shop starts at zero without drawing a number. The others get an amount in
      // their own currency, with separate ranges for dollars and SYP.
      const std::int64_t opening = i % 5 == 0 ? 0
                                              : (usd ? roundTo(between(rng_, 0, 40'000), 50)
                                                     : roundTo(between(rng_, 0, 800'000), 500));
      json creditLimit = nullptr;
      // One shop in five has a null credit limit. The rest draw theirs independently of the
      // opening balance, so a shop may start above its limit.
      if (i % 5 != 1) {
        creditLimit = usd ? roundTo(between(rng_, 20'000, 150'000), 5'000)
                          : roundTo(between(rng_, 500'000, 3'000'000), 50'000);
      }
      if (i < kAssigned) customer.driverId = driverIds_[static_cast<std::size_t>(i % 3)];
      customer.balance = opening;
      // The position is the town's centre moved by up to 0.01 degrees each way (100 / 10,000). An
      // unassigned shop gets an empty string as driver id, not null.
      customer.row = {{"id", in_.newId()},
                      {"company_id", companyId_},
                      {"name", std::string(any(rng_, kShopKinds)) + " " + family},
                      {"owner_name", std::string(any(rng_, kFirstNames)) + " " + family},
                      {"area", town.name},
                      {"phone", phoneNumber(rng_)},
                      {"currency", customer.currency},
                      {"opening_balance_minor", opening},
                      {"credit_limit_minor", creditLimit},
                      {"lat", town.lat + static_cast<double>(between(rng_, -100, 100)) / 10'000},
                      {"lng", town.lng + static_cast<double>(between(rng_, -100, 100)) / 10'000},
                      {"assigned_driver_id", customer.driverId},
                      {"sort_order", i},
                      {"is_active", true}};
      customers_.push_back(std::move(customer));
    }
  }

  // Each driver's shops spread over the whole week, Saturday to Friday, three or four a day:
  // whichever day someone tries the demo, every driver has a round to drive.
  void makeRoutePlan() {
    constexpr int kDays = static_cast<int>(kWeekdayKeys.size());
    for (const auto& driverId : driverIds_) {
      int k = 0;
      for (auto& customer : customers_) {
        if (customer.driverId != driverId) continue;
        // k counts this driver's shops. The remainder picks the day and the quotient the place in
        // that day's round: k = 9 gives weekday 2 (Monday) and position 1, the second stop. With
        // 24 shops, Saturday to Monday get four stops and the other days three.
        customer.weekday = k % kDays;
        stops_.push_back({{"id", in_.newId()},
                          {"company_id", companyId_},
                          {"driver_id", driverId},
                          {"customer_id", customer.row["id"]},
                          {"weekday", customer.weekday},
                          {"position", k / kDays}});
        ++k;
      }
    }
    // Covers unassigned shops too, giving them an empty list. The test for a negative weekday
    // keeps -1 from being used as an index.
    for (auto& customer : customers_) {
      customer.row["visit_days"] =
          customer.weekday < 0
              ? json::array()
              : json::array({kWeekdayKeys[static_cast<std::size_t>(customer.weekday)]});
    }
  }

  // The amount must be in the product's own currency; it can be a carton, piece or kilogram price.
  std::int64_t priceIn(const Product& product, std::int64_t amount,
                       const std::string& currency) const {
    return convert(amount, product.currency, currency);
  }

  // Posted invoices of the last five business days, on each shop's visit day.
  void makeHistory() {
    // The zone is added before dividing so that days change at local midnight: 22:00 UTC already
    // counts as the next day.
    const std::int64_t today = (in_.nowMs + kZoneMs) / kDayMs;
    int number = 1001;
    // Runs from the oldest day to yesterday, so invoice numbers rise with the date. Five
    // consecutive days are five different weekdays and a shop has one visit day, so a shop gets at
    // most one invoice.
    for (std::int64_t back = 5; back >= 1; --back) {
      const std::int64_t day = today - back;
      // Day 0 gives (0 + 7 + 5) % 7 = 5, Thursday in kWeekdayKeys. The added 7 keeps the result
      // from going negative for days before 1970.
      const int weekday = static_cast<int>((day % 7 + 7 + 5) % 7);  // 1970-01-01 was a Thursday
      // Midnight UTC of this day is 03:00 local time, so both clocks show the same date.
      const std::string date = businessDateOf(day * kDayMs);
      for (std::size_t d = 0; d < driverIds_.size(); ++d) {
        int madeToday = 0;
        for (auto& customer : customers_) {
          // Stops at three invoices per driver and day; on days with four stops, the fourth shop
          // gets none.
          if (customer.driverId != driverIds_[d] || customer.weekday != weekday || madeToday == 3) {
            continue;
          }
          // Subtracting the zone turns local midnight into UTC. Invoices then fall in the hours
          // starting at 9:00, 11:00 and 13:00 local time, each with a random offset below one
          // hour, so a driver's times rise in order.
          const std::int64_t createdMs = day * kDayMs - kZoneMs +
                                         (9 + madeToday * 2) * std::int64_t{3'600'000} +
                                         between(rng_, 0, 3'599'999);
          makeInvoice(customer, d, number++, date, createdMs);
          ++madeToday;
        }
      }
    }
    // Written after all invoices are made, so the row shows the final balance. Shops without an
    // invoice keep their opening balance and get no last_visit_at.
    for (auto& customer : customers_) {
      customer.row["balance_minor"] = customer.balance;
      if (!customer.lastVisitAt.empty()) customer.row["last_visit_at"] = customer.lastVisitAt;
    }
  }

  // Creates one invoice with its lines, a possible return and the matching visit, then moves the
  // customer's balance. Calls for one customer must go in date order, because the previous balance
  // is read from the running one.
  void makeInvoice(Customer& customer, std::size_t driver, int number, const std::string& date,
                   std::int64_t createdMs) {
    const std::string invoiceId = in_.newId();
    const std::string& currency = customer.currency;
    const std::string& driverId = driverIds_[driver];
    std::int64_t gross = 0;
    std::vector<std::size_t> chosen;
    const auto lineCount = between(rng_, 2, 5);
    // Draws again when a product is already chosen, so none appears on two lines. This ends
    // because at most five different products are wanted out of sixty.
    while (static_cast<std::int64_t>(chosen.size()) < lineCount) {
      const auto pick = static_cast<std::size_t>(
          between(rng_, 0, static_cast<std::int64_t>(products_.size()) - 1));
      if (std::find(chosen.begin(), chosen.end(), pick) == chosen.end()) chosen.push_back(pick);
    }
    // Line orders are stored out of sequence on purpose: readers sort by line_order.
    std::vector<int> orders(chosen.size());
    // Makes a permutation of 0 to n - 1, so each line order is used exactly once.
    for (std::size_t i = 0; i < orders.size(); ++i) orders[i] = static_cast<int>(i);
    std::shuffle(orders.begin(), orders.end(), rng_);
    for (std::size_t i = 0; i < chosen.size(); ++i) {
      const auto& product = products_[chosen[i]];
      json line = {{"id", in_.newId()},
                   {"invoice_id", invoiceId},
                   {"company_id", companyId_},
                   {"line_order", orders[i]},
                   {"product_id", product.row["id"]},
                   {"product_name_snapshot", product.row["name"]},
                   {"pieces_per_carton_snapshot", product.piecesPerCarton}};
      std::int64_t total = 0;
      if (product.byWeight) {
        // Between 2 and 25 kg, in half-kilogram steps.
        const std::int64_t milli = roundTo(between(rng_, 2'000, 25'000), 500);
        const std::int64_t perKg = priceIn(product, product.pricePerKg, currency);
        // The price is per kilogram and the weight in thousandths, hence the division: 10,000 x
        // 2,500 / 1,000 = 25,000.
        total = roundDiv(perKg * milli, 1000).value_or(0);
        // For weighed goods the quantity is always 1; the real amount is in quantity_milli and
        // repeated in base_pieces.
        line.update({{"unit", "kg"},
                     {"quantity", 1},
                     {"quantity_milli", milli},
                     {"base_pieces", milli},
                     {"official_unit_price_minor", perKg},
                     {"sold_unit_price_minor", perKg}});
      } else if (between(rng_, 0, 9) < 7) {
        // Seven in ten lines for goods not sold by weight are whole cartons; the rest are loose
        // pieces.
        const std::int64_t cartons = between(rng_, 1, 5);
        // The unit price is converted first and then multiplied, so the total is exactly quantity
        // times the price shown. Converting the total instead could round differently.
        const std::int64_t price = priceIn(product, product.cartonPrice, currency);
        total = price * cartons;
        line.update({{"unit", "carton"},
                     {"quantity", cartons},
                     {"base_pieces", cartons * product.piecesPerCarton},
                     {"official_unit_price_minor", price},
                     {"sold_unit_price_minor", price}});
      } else {
        // The count is drawn without looking at the carton size, so it may exceed one carton.
        const std::int64_t pieces = between(rng_, 2, 12);
        const std::int64_t price = priceIn(product, product.piecePrice, currency);
        total = price * pieces;
        line.update({{"unit", "piece"},
                     {"quantity", pieces},
                     {"base_pieces", pieces},
                     {"official_unit_price_minor", price},
                     {"sold_unit_price_minor", price}});
      }
      line["line_total_minor"] = total;
      gross += total;
      lines_.push_back(std::move(line));
    }
    std::int64_t returned = 0;
    // About one invoice in five draws a return. The product need not be one of those sold on this
    // invoice.
    if (between(rng_, 0, 4) == 0) {
      const auto& product =
          products_[static_cast<std::size_t>(between(rng_, 0, 49))];  // sold by unit
      const std::int64_t pieces = between(rng_, 1, 3);
      const std::int64_t price = priceIn(product, product.piecePrice, currency);
      // A return worth more than the goods sold is dropped, so the net total never goes below
      // zero.
      if (price * pieces <= gross) {
        returned = price * pieces;
        returns_.push_back({{"id", in_.newId()},
                            {"invoice_id", invoiceId},
                            {"company_id", companyId_},
                            {"line_order", 0},
                            {"product_id", product.row["id"]},
                            {"product_name_snapshot", product.row["name"]},
                            {"unit", "piece"},
                            {"pieces_per_carton_snapshot", product.piecesPerCarton},
                            {"quantity", pieces},
                            {"base_pieces", pieces},
                            {"unit_price_minor", price},
                            {"line_total_minor", returned},
                            {"condition", "sellable"},
                            {"reason", "تاريخ صلاحية قريب"}});
      }
    }
    const std::int64_t net = gross - returned;
    const std::int64_t previous = customer.balance;
    const auto choice = between(rng_, 0, 3);
    // Half of the invoices are paid in full, a quarter not at all and a quarter by half. Payment
    // covers only this invoice: with 100,000 owed before and a net of 60,000, paying half leaves
    // 130,000, and paying in full leaves the old 100,000.
    const std::int64_t paid = choice <= 1 ? net : choice == 2 ? 0 : roundDiv(net, 2).value_or(0);
    customer.balance = previous + net - paid;
    const std::string created = at(createdMs);
    customer.lastVisitAt = created;
    // The id needs at least two characters, or the subtraction wraps around and substr throws. An
    // id ending in "4f" with number 1001 gives the code "D4F-1001".
    const std::string code = driverId.substr(driverId.size() - 2);
    std::string upper;
    // The cast to unsigned char is needed because toupper has undefined behaviour for negative
    // char values.
    for (const char c : code)
      upper.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
    // Names and area are copied from the current rows. The new balance here equals the customer's
    // running balance set above, so the next invoice's previous balance would continue from it.
    invoices_.push_back({{"id", invoiceId},
                         {"company_id", companyId_},
                         {"invoice_number", number},
                         {"invoice_code", "D" + upper + "-" + std::to_string(number)},
                         {"business_date", date},
                         {"driver_id", driverId},
                         {"customer_id", customer.row["id"]},
                         {"driver_name_snapshot", driverNames_[driver]},
                         {"customer_name_snapshot", customer.row["name"]},
                         {"customer_area_snapshot", customer.row["area"]},
                         {"currency", currency},
                         {"exchange_rate_at_sale", kRate},
                         {"gross_sales_minor", gross},
                         {"returns_total_minor", returned},
                         {"net_total_minor", net},
                         {"previous_balance_minor", previous},
                         {"total_balance_before_pay_minor", previous + net},
                         {"paid_minor", paid},
                         {"new_balance_due_minor", previous + net - paid},
                         {"equivalent_syp", convert(net, currency, "SYP")},
                         {"equivalent_usd_cents", convert(net, currency, "USD")},
                         {"has_price_override", false},
                         {"status", "posted"},
                         {"client_created_at", created},
                         {"created_at", created}});
    // Shares the invoice's date and timestamp, so each invoice has exactly one completed visit.
    visits_.push_back({{"id", in_.newId()},
                       {"company_id", companyId_},
                       {"driver_id", driverId},
                       {"customer_id", customer.row["id"]},
                       {"date_str", date},
                       {"outcome", "invoiced"},
                       {"invoice_id", invoiceId},
                       {"completed_at", created},
                       {"created_at", created}});
  }

  void makeNotifications() {
    // A welcome for everyone, stored once per account so that each marks it read alone.
    for (const auto& account : accounts_) {
      notifications_.push_back({{"id", in_.newId()},
                                {"company_id", companyId_},
                                {"recipient_user_id", account.userId},
                                {"kind", "system"},
                                {"title", "مرحباً بكم في Zelvora"},
                                {"body", "تم تجهيز شركة تجريبية ببيانات أمثلة لتجربة النظام."}});
    }
    // Drivers get this in addition to the welcome, making seven notifications: one for the manager
    // and two for each driver.
    for (const auto& driverId : driverIds_) {
      notifications_.push_back({{"id", in_.newId()},
                                {"company_id", companyId_},
                                {"recipient_user_id", driverId},
                                {"kind", "route_plan"},
                                {"title", "خطة الأسبوع جاهزة"},
                                {"body", "تم إعداد خطة الزيارات الأسبوعية الخاصة بك."}});
    }
  }

  // Rows that others refer to come first: profiles before customers, invoices before their lines,
  // returns and visits. Inserting in list order therefore never meets an id that has not appeared
  // yet. The rows are copied, so later changes to the members would not show.
  DemoCompany assemble() {
    DemoCompany out;
    out.accounts = accounts_;
    const auto add = [&](const char* table, const json& row) { out.rows.push_back({table, row}); };
    add("companies", company_);
    for (const auto& row : profiles_) add("user_profiles", row);
    for (const auto& row : groups_) add("product_groups", row);
    for (const auto& product : products_) add("products", product.row);
    for (const auto& customer : customers_) add("customers", customer.row);
    for (const auto& row : stops_) add("route_plan_stops", row);
    for (const auto& row : invoices_) add("invoices", row);
    for (const auto& row : lines_) add("invoice_lines", row);
    for (const auto& row : returns_) add("invoice_returns", row);
    for (const auto& row : visits_) add("route_visits", row);
    for (const auto& row : notifications_) add("notifications", row);
    return out;
  }

  // Held by reference, so the inputs must outlive the Generator.
  const DemoInputs& in_;
  // All steps share this one stream; adding, removing or moving a draw changes every random value
  // after it for the same seed.
  Rng rng_;
  std::string companyId_;
  json company_;
  std::vector<json> profiles_;
  std::vector<DemoAccount> accounts_;
  std::vector<std::string> driverIds_;
  std::vector<std::string> driverNames_;
  std::vector<json> groups_;
  // Kept in catalogue order, which the index range for returned goods depends on.
  std::vector<Product> products_;
  std::vector<Customer> customers_;
  std::vector<json> stops_;
  std::vector<json> invoices_;
  std::vector<json> lines_;
  std::vector<json> returns_;
  std::vector<json> visits_;
  std::vector<json> notifications_;
};

}  // namespace

std::vector<std::string> demoUsernames(int ordinal) {
  const std::string n = std::to_string(ordinal);
  // The manager comes first, as makeAccounts expects, then the drivers in the order of kDrivers.
  // Ordinal 2 gives manager2, driver2a, driver2b and driver2c.
  return {"manager" + n, "driver" + n + "a", "driver" + n + "b", "driver" + n + "c"};
}

// The Generator lives only for this call, so its reference to the inputs stays valid and each
// company starts from empty members.
DemoCompany makeDemoCompany(const DemoInputs& inputs) { return Generator(inputs).run(); }

}  // namespace zelvora::backend::seed
