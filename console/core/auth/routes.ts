/** The addresses of the authentication screens. */
export const LOGIN_PATH = '/login';
export const REGISTER_PATH = '/register';
export const FORGOT_PASSWORD_PATH = '/forgot-password';
export const RESET_PASSWORD_PATH = '/reset-password';
/** The first screen after registering: the storefront's themes. */
export const AFTER_REGISTRATION_PATH = '/online-store/themes';

export function resetPasswordPath(email: string): string {
  return `${RESET_PASSWORD_PATH}?${new URLSearchParams({ email }).toString()}`;
}

/**
 * What one authentication screen hands the next through the router's state: the e-mail
 * already typed, and whether a password was just reset. Read defensively: the state is
 * whatever the history entry holds.
 */
export interface AuthHandoff {
  email: string;
  passwordReset: boolean;
}

export function authHandoff(state: unknown): AuthHandoff {
  const fields =
    typeof state === 'object' && state !== null ? (state as Record<string, unknown>) : {};
  return {
    email: typeof fields.email === 'string' ? fields.email.trim() : '',
    passwordReset: fields.passwordReset === true,
  };
}

export const PASSWORD_RESET_DONE = 'Your password has been reset. Sign in with your new password.';
