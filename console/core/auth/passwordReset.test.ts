import { describe, expect, it } from 'vitest';
import { resetBody, resetErrors, type ResetForm } from './passwordReset';

const valid: ResetForm = { code: '4821', new_password: 'password', confirm_password: 'password' };

describe('resetErrors', () => {
  it.each<[string, Partial<ResetForm>, Record<string, string>]>([
    ['a four-character code and an eight-letter password', {}, {}],
    ['a three-character code', { code: '482' }, { code: 'Enter the reset code' }],
    ['a code of blanks', { code: '    ' }, { code: 'Enter the reset code' }],
    [
      'a seven-character password',
      { new_password: 'passwor', confirm_password: 'passwor' },
      { new_password: 'Password must be at least 8 characters' },
    ],
    [
      'a confirmation that differs',
      { confirm_password: 'Password' },
      { confirm_password: 'Passwords do not match' },
    ],
  ])('%s', (_label, change, expected) => {
    expect(resetErrors({ ...valid, ...change })).toEqual(expected);
  });
});

describe('resetBody', () => {
  it('sends the address from the link, or empty text when the link had none', () => {
    expect(resetBody('amina@duka.co.ke', { ...valid, code: ' 4821 ' })).toEqual({
      email: 'amina@duka.co.ke',
      code: '4821',
      new_password: 'password',
    });
    expect(resetBody(null, valid).email).toBe('');
  });
});
