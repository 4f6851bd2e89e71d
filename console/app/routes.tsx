import type { RouteObject } from 'react-router';
import { ForgotPasswordScreen } from '../core/auth/ForgotPasswordScreen';
import { InvitationScreen } from '../core/auth/InvitationScreen';
import { RegisterScreen } from '../core/auth/RegisterScreen';
import { ResetPasswordScreen } from '../core/auth/ResetPasswordScreen';
import { SignInScreen } from '../core/auth/SignInScreen';
import { AuthFrame, AuthGroup } from './AuthFrame';
import { HomeScreen } from './HomeScreen';
import { NotFoundScreen } from './NotFoundScreen';
import { RootLayout } from './RootLayout';
import { SignedInGate } from './SignedInGate';

/**
 * The console's routes. Paths carry no group segments: the authentication group and the
 * signed-in area are layout routes without a path of their own.
 */
export const routes: RouteObject[] = [
  {
    element: <RootLayout />,
    children: [
      {
        element: <AuthFrame />,
        children: [
          {
            element: <AuthGroup />,
            children: [
              { path: 'login', element: <SignInScreen /> },
              { path: 'register', element: <RegisterScreen /> },
              { path: 'forgot-password', element: <ForgotPasswordScreen /> },
              { path: 'reset-password', element: <ResetPasswordScreen /> },
            ],
          },
          // Outside the group: an invitation opens whether or not someone is signed in.
          { path: 'invite/:token', element: <InvitationScreen /> },
        ],
      },
      {
        element: <SignedInGate />,
        // One element for the whole signed-in area until the frame replaces it.
        children: [{ index: true, element: <HomeScreen /> }],
      },
      { path: '*', element: <NotFoundScreen /> },
    ],
  },
];
