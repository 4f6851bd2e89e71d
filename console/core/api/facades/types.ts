import type { ApiResponse } from '../apiError';
import type { QueryParams } from '../query';

/** A JSON request body, passed through as the caller built it. */
export type Body = Readonly<Record<string, unknown>>;
export type { ApiResponse, QueryParams };
export type Reply = Promise<ApiResponse>;
