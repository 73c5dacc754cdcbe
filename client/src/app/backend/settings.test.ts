import { describe, expect, it } from 'vitest';
import { buildEndpointList, withoutTrailingSlashes } from './settings';

describe('the endpoint list', () => {
  it.each([
    [
      ['https://proxy.test/', 'https://backend.test'],
      ['https://proxy.test', 'https://backend.test'],
    ],
    [['', 'https://backend.test//'], ['https://backend.test']],
    [['https://same.test', 'https://same.test/'], ['https://same.test']],
    [
      ['https://backend.test', 'https://proxy.test'],
      ['https://backend.test', 'https://proxy.test'],
    ],
    [['  ', ''], []],
  ])('%j gives %j', (addresses, expected) => {
    expect(buildEndpointList(...addresses)).toEqual(expected);
  });

  it('removes every trailing slash and surrounding white space', () => {
    expect(withoutTrailingSlashes(' https://proxy.test/api/// ')).toBe('https://proxy.test/api');
  });
});
