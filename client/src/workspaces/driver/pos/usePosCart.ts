// The cart's life on the sale screen: restored from the customer's draft (or filled from the last
// order) on opening, re-priced whenever the catalogue or the rate changes, and saved as a draft
// after every change until the invoice is stored.
import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import type { Invoice, ZelvoraDatabase } from '../../../core/store';
import { EMPTY_CART, repriceCart, type Cart, type PricingContext } from '../../../core/rules/invoice/cart';
import { repeatLastOrder } from './lastOrder';
import { deleteDraft, draftAgeText, readDraft, saveDraft } from '../../../core/actions/posDrafts';

export interface RestoredDraft {
  overridden: boolean;
  age: string;
}

export interface PosCartOptions {
  db: ZelvoraDatabase;
  driverId: string;
  customerId: string;
  /** Null while the customer, catalogue or company are still being read. */
  context: PricingContext | null;
  /** Undefined while the customer's invoices are still being read. */
  lastOrder: Invoice | null | undefined;
  repeat: boolean;
  now: () => number;
}

const KEEP_ALL = { keepBonus: true, keepOverrides: true };

type CartUpdate = Cart | ((current: Cart) => Cart);

export function usePosCart({ db, driverId, customerId, context, lastOrder, repeat, now }: PosCartOptions) {
  const [ready, setReady] = useState(false);
  /** The cart as last set; what the screen shows is this cart at today's prices. */
  const [stored, setStored] = useState<Cart>(EMPTY_CART);
  const [restored, setRestored] = useState<RestoredDraft | null>(null);
  const started = useRef(false);
  const mounted = useRef(false);
  /** The cart as it was when composing began: opening a screen writes nothing. */
  const baseline = useRef<Cart | null>(EMPTY_CART);
  const frozen = useRef(false);
  const pending = useRef<Promise<void>>(Promise.resolve());

  useEffect(() => {
    mounted.current = true;
    return () => {
      mounted.current = false;
    };
  }, []);

  useEffect(() => {
    if (started.current || context === null || lastOrder === undefined || driverId === '') return;
    started.current = true;
    const opening = repeat ? Promise.resolve(cartOfLastOrder(lastOrder, context)) : restoreDraft();
    void opening.then((cart) => {
      if (!mounted.current) return;
      if (cart !== null) {
        baseline.current = repeat ? EMPTY_CART : cart;
        setStored(cart);
      }
      setReady(true);
    });

    async function restoreDraft(): Promise<Cart | null> {
      const draft = await readDraft(db, driverId, customerId);
      if (!draft || context === null) return null;
      const cart = repriceCart(draft.cart, context, KEEP_ALL);
      if (cart.lines.length === 0 && cart.returns.length === 0) {
        await deleteDraft(db, driverId, customerId);
        return null;
      }
      if (mounted.current) {
        setRestored({
          overridden: cart.lines.some((line) => line.isPriceOverridden),
          age: draftAgeText(draft.updatedAt, now()),
        });
      }
      return cart;
    }
  }, [context, lastOrder, repeat, db, driverId, customerId, now]);

  const cart = useMemo(
    () => (ready && context !== null ? repriceCart(stored, context, KEEP_ALL) : stored),
    [ready, context, stored],
  );

  const setCart = useCallback(
    (update: CartUpdate) =>
      setStored((current) => {
        const priced = context === null ? current : repriceCart(current, context, KEEP_ALL);
        return typeof update === 'function' ? update(priced) : update;
      }),
    [context],
  );

  useEffect(() => {
    if (!ready || frozen.current || cart === baseline.current) return;
    baseline.current = null;
    pending.current = pending.current.then(() => saveDraft(db, driverId, customerId, cart, now()));
  }, [ready, cart, db, driverId, customerId, now]);

  const clearDraft = useCallback(() => {
    setRestored(null);
    setStored({ lines: [], returns: [], notes: '' });
  }, []);

  /** Stops draft writes (the commit removes the draft) once the writes already asked are done. */
  const freeze = useCallback(async () => {
    frozen.current = true;
    await pending.current;
  }, []);
  const unfreeze = useCallback(() => {
    frozen.current = false;
  }, []);

  return { ready, cart, setCart, restored, clearDraft, freeze, unfreeze };
}

function cartOfLastOrder(lastOrder: Invoice | null, context: PricingContext): Cart | null {
  const outcome = repeatLastOrder(lastOrder, context);
  return outcome.kind === 'loaded' ? { lines: outcome.lines, returns: [], notes: '' } : null;
}
