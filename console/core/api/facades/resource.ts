import { api } from '../client';
import type { Body, QueryParams, Reply } from './types';

/** The five plain operations of a collection resource at `path`. */
export function resource(path: string) {
  return {
    list: (params?: QueryParams): Reply => api.get(path, { params }),
    get: (id: string): Reply => api.get(`${path}/${id}`),
    create: (body: Body): Reply => api.post(path, body),
    update: (id: string, body: Body): Reply => api.put(`${path}/${id}`, body),
    delete: (id: string): Reply => api.delete(`${path}/${id}`),
  };
}
