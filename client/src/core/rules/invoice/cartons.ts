import { big, clampSigned, whole } from '../money';

/** Pieces as whole cartons and the pieces left over; a negative stock keeps its sign on both. */
export function splitCartonsPieces(
  basePieces: unknown,
  piecesPerCarton: unknown,
): { cartons: number; pieces: number; isNegative: boolean } {
  const total = big(basePieces);
  const perCarton = BigInt(Math.max(1, whole(piecesPerCarton)));
  const magnitude = total < 0n ? -total : total;
  const sign = total < 0n ? -1n : 1n;
  return {
    cartons: clampSigned(sign * (magnitude / perCarton)) + 0,
    pieces: clampSigned(sign * (magnitude % perCarton)) + 0,
    isNegative: total < 0n,
  };
}
