// Products and a pricing context for the tests of the sale screen's rules.
import { productFromRow, type Product } from '../../store';
import { priceOverridePolicy } from '.';
import type { PricingContext } from './cart';

export const tea: Product = productFromRow({
  id: 'p-tea',
  company_id: 'company-1',
  name: 'شاي',
  sale_mode: 'unit',
  pieces_per_carton: 24,
  base_currency: 'SYP',
  carton_price_minor: 24000,
  warehouse_base_pieces: 240,
});

export const rice: Product = productFromRow({
  id: 'p-rice',
  company_id: 'company-1',
  name: 'رز',
  sale_mode: 'weight',
  base_currency: 'SYP',
  price_per_kg_minor: 7250,
  warehouse_weight_milli: 5000,
});

export function pricing(products: Product[] = [tea, rice], capPercent: number | null = 10): PricingContext {
  return {
    currency: 'SYP',
    rate: 11500,
    policy: priceOverridePolicy(false, { canOverridePrice: true, maxOverridePercent: capPercent }),
    products: new Map(products.map((product) => [product.id, product])),
  };
}
