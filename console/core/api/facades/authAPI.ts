import { api } from '../client';
import type { Body, Reply } from './types';

export const authAPI = {
  register: (body: Body): Reply => api.post('/auth/register', body),
  login: (body: Body): Reply => api.post('/auth/login', body),
  forgotPassword: (body: Body): Reply => api.post('/auth/forgot-password', body),
  resetPassword: (body: Body): Reply => api.post('/auth/reset-password', body),
  changePassword: (body: Body): Reply => api.post('/me/change-password', body),
  sendVerificationCode: (body: Body): Reply => api.post('/auth/send-verification-code', body),
  verifyEmail: (body: Body): Reply => api.post('/auth/verify-email', body),
  sendLoginCode: (body: Body): Reply => api.post('/auth/send-login-code', body),
  verifyLoginCode: (body: Body): Reply => api.post('/auth/verify-login-code', body),
};
