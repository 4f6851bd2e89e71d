/** The backend API client and its thirty resource facades. */
export { api, getBaseURL, getToken, setOnUnauthorized, request } from './client';
export type { RequestConfig, ResponseType, SentRequest } from './client';
export { ApiError, apiErrorText, isApiError, responseStatus } from './apiError';
export type { ApiErrorKind, ApiResponse } from './apiError';
export { authAPI } from './facades/authAPI';
export { sellerAPI } from './facades/sellerAPI';
export { orderAPI, invoiceAPI, posAPI } from './facades/salesAPI';
export {
  productAPI,
  categoryAPI,
  reviewAPI,
  collectionAPI,
  purchaseOrderAPI,
  supplierAPI,
  transferAPI,
  priceListAPI,
} from './facades/catalogueAPI';
export { customerAPI } from './facades/customerAPI';
export { voucherAPI, discountAPI, giftCardAPI } from './facades/marketingAPI';
export { searchAPI, accountSearchAPI, placesAPI } from './facades/searchAPI';
export { storageAPI, staffAPI, themeAPI, mediaAPI } from './facades/storeAPI';
export {
  menuAPI,
  pageAPI,
  printTemplateAPI,
  notificationsAPI,
  whatsappRecipientsAPI,
  notificationPreferencesAPI,
} from './facades/contentAPI';
export { publishProductWrite } from './productWriteThrough';
export type { ProductWrite, PublishProductWrite } from './productWriteThrough';
