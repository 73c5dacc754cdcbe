import { describe, expect, it } from 'vitest';
import { supportChatLink } from './supportContact';

describe('supportChatLink', () => {
  it.each([
    ['+963 944 000 111', 'https://chat.test/', 'https://chat.test/963944000111'],
    ['963944000111', 'https://chat.test', 'https://chat.test/963944000111'],
    ['', 'https://chat.test/', ''],
    ['963944000111', '', ''],
  ])('%j at %j gives %j', (phone, base, expected) => {
    expect(supportChatLink(phone, base)).toBe(expected);
  });
});
