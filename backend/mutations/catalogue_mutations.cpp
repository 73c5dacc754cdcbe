// The catalogue, kept by managers: product groups, products and counted stock. Stock is
// set only as an absolute count, which the stock ledger records as a new starting point.

#include "backend/mutations/field_specs.h"
#include "backend/mutations/mutation_context.h"
#include "backend/store/document_store.h"

namespace zelvora::backend::mutations {

namespace {

using nlohmann::json;

// Maps each payload name to its column and type. Stock is left out on purpose of the mapping:
// warehouseBasePieces in a product payload has no effect through this table and is handled by
// applyProduct, which sends it to the ledger.
const std::vector<FieldSpec>& productFields() {
  static const std::vector<FieldSpec> fields = {
      {"groupId", "group_id", FieldType::Text},
      {"name", "name", FieldType::Text},
      {"sku", "sku", FieldType::OptionalText},
      {"saleMode", "sale_mode", FieldType::Text},
      {"piecesPerCarton", "pieces_per_carton", FieldType::Integer},
      {"baseCurrency", "base_currency", FieldType::Currency},
      {"cartonPriceMinor", "carton_price_minor", FieldType::Count},
      {"piecePriceMode", "piece_price_mode", FieldType::Text},
      {"customPiecePriceMinor", "custom_piece_price_minor", FieldType::Count},
      {"pricePerKgMinor", "price_per_kg_minor", FieldType::Count},
      {"packageWeightMilli", "package_weight_milli", FieldType::Count},
      {"isActive", "is_active", FieldType::Flag},
  };
  return fields;
}

// A payload with no group, or an empty one, passes. A group of another company gets the same
// answer as one that doesn't exist, so the caller doesn't learn that the id is in use.
Result<Ok> checkGroup(MutationContext& context) {
  const auto group = context.payload.text("groupId", "group_id");
  if (!group || group->empty()) return Ok{};
  auto company = store::companyOfRow(context.db, "product_groups", *group);
  if (!company) return company.error();
  if (!company.value() || *company.value() != context.companyId()) {
    return rejection("GROUP_NOT_FOUND", "no product group " + *group);
  }
  return Ok{};
}

// A row of the company, a row of another company (refused), or none yet.
Result<bool> ownRowExists(MutationContext& context, std::string_view table) {
  auto company = store::companyOfRow(context.db, table, context.entityId);
  if (!company) return company.error();
  if (company.value() && *company.value() != context.companyId()) {
    return forbidden("the id " + context.entityId + " is taken");
  }
  // True leads to an update and false to an insert; a foreign owner has already returned as an
  // error, so callers never write over it.
  return company.value().has_value();
}

// Creates or edits by the same request: the mutation doesn't say which, the presence of the row
// decides. The answer tells the sender through created.
Result<json> writeRow(MutationContext& context, std::string_view table,
                      const store::Assignments& values) {
  auto exists = ownRowExists(context, table);
  if (!exists) return exists.error();
  if (exists.value()) {
    auto updated =
        store::updateRow(context.db, table, context.companyId(), context.entityId, values);
    if (!updated) return updated.error();
    return json{{"created", false}};
  }
  auto inserted =
      store::insertRow(context.db, table, context.companyId(), context.entityId, values);
  if (!inserted) return inserted.error();
  return json{{"created", true}};
}

}  // namespace

Result<json> applyProductGroup(MutationContext& context) {
  if (!context.byManager()) return forbidden("the catalogue is kept by managers");
  auto values = assignmentsFrom(context.payload, {{"name", "name", FieldType::Text},
                                                  {"sortOrder", "sort_order", FieldType::Integer}});
  if (!values) return values.error();
  return writeRow(context, "product_groups", values.value());
}

// The group is checked before anything is written, and stock is counted last because the ledger
// entry needs the product row.
Result<json> applyProduct(MutationContext& context) {
  if (!context.byManager()) return forbidden("the catalogue is kept by managers");
  if (auto group = checkGroup(context); !group) return group.error();
  auto values = assignmentsFrom(context.payload, productFields());
  if (!values) return values.error();
  auto exists = ownRowExists(context, "products");
  if (!exists) return exists.error();
  // Has to be worked out before writeRow, after which the row exists in either case. A new product
  // takes its stated stock at once; an edit needs adjustStock. Editing a product with 12 pieces
  // and stating 99 without the flag leaves 12.
  const bool adjust = context.payload.flag("adjustStock").value_or(false) || !exists.value();
  auto written = writeRow(context, "products", values.value());
  if (!written) return written;
  if (adjust) {
    const auto& p = context.payload;
    const auto pieces = p.integer("warehouseBasePieces", "warehouse_base_pieces");
    const auto grams = p.integer("warehouseWeightMilli", "warehouse_weight_milli");
    // A count of 0 is valid, as for an empty warehouse. Either figure may be absent and is then
    // not checked.
    if ((pieces && *pieces < 0) || (grams && *grams < 0)) {
      return rejection("VALIDATION_ERROR", "stock below 0");
    }
    // With neither figure given, the stock ledger gets no entry.
    if (pieces || grams) {
      if (auto counted =
              store::countStock(context.db, context.companyId(), context.entityId, pieces, grams);
          !counted) {
        return counted.error();
      }
    }
  }
  return written;
}

// Counts an existing product and never creates one. The figures are the new stock itself: 40 after
// a stock of 76 leaves 40.
Result<json> applyAdjustProductStock(MutationContext& context) {
  if (!context.byManager()) return forbidden("stock is counted by managers");
  auto product = store::findProduct(context.db, context.companyId(), context.entityId);
  if (!product) return product.error();
  if (!product.value()) return rejection("PRODUCT_NOT_FOUND", "no product " + context.entityId);
  const auto& p = context.payload;
  const auto pieces = p.integer("warehouseBasePieces", "warehouse_base_pieces");
  const auto grams = p.integer("warehouseWeightMilli", "warehouse_weight_milli");
  // Here the count is the whole purpose, so a payload without one is an error, while applyProduct
  // accepts it.
  if (!pieces && !grams) return rejection("INVALID_MUTATION_FIELDS", "no stock count given");
  if ((pieces && *pieces < 0) || (grams && *grams < 0)) {
    return rejection("VALIDATION_ERROR", "stock below 0");
  }
  auto counted =
      store::countStock(context.db, context.companyId(), context.entityId, pieces, grams);
  if (!counted) return counted.error();
  return json::object();
}

}  // namespace zelvora::backend::mutations
