import { describe, expect, it } from 'vitest';
import { directionsLink } from './directions';

const BASE = 'https://maps.example/dir/';

describe('directionsLink', () => {
  it('asks for driving directions to the point with six decimals', () => {
    expect(directionsLink(32.7089, 36.5695, BASE)).toBe(
      'https://maps.example/dir/?api=1&destination=32.708900,36.569500&travelmode=driving',
    );
  });

  it('opens the service without a destination for an invalid point', () => {
    expect(directionsLink(0, 0, BASE)).toBe(BASE);
    expect(directionsLink(Number.NaN, 36.5, BASE)).toBe(BASE);
  });

  it('has a default service address', () => {
    expect(directionsLink(32.7089, 36.5695)).toMatch(
      /^https:\/\/.+\?api=1&destination=32\.708900,36\.569500&travelmode=driving$/,
    );
  });
});
