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
