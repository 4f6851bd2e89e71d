import { describe, expect, it } from 'vitest';
import { categoryTree, type Category } from '../productRecord';
import { matchingCategories } from './editorPickers';
import { emptyForm, updateBody } from './productForm';

const categories: Category[] = [
  { _id: 'food', name: 'Food', parentId: null, icon: null },
  { _id: 'flour', name: 'Flour', parentId: 'food', icon: null },
  { _id: 'maize', name: 'Maize flour', parentId: 'flour', icon: null },
  { _id: 'home', name: 'Home', parentId: null, icon: null },
  { _id: 'soap', name: 'Soap', parentId: 'home', icon: null },
];
const tree = categoryTree(categories);

describe('the category picker', () => {
  it.each([
    ['flour', ['flour', 'maize']],
    ['FOOD', ['food', 'flour', 'maize']],
    ['oa', ['soap']],
    ['rice', []],
  ])('search %j lists the matches with their descendants', (search, ids) => {
    expect(matchingCategories(tree, search).map((node) => node.category._id)).toEqual(ids);
  });

  it('shows a match with its path', () => {
    expect(matchingCategories(tree, 'maize')[0]?.path).toBe('Food › Flour › Maize flour');
  });

  it.each([
    ['food', { category_id: 'food', sub_category_id: null }],
    ['flour', { category_id: 'food', sub_category_id: 'flour' }],
    ['maize', { category_id: 'food', sub_category_id: 'maize' }],
    ['gone', { category_id: 'gone', sub_category_id: null }],
    ['', { category_id: null, sub_category_id: null }],
  ])('saves category %j under its top-level ancestor', (categoryId, expected) => {
    const body = updateBody({ ...emptyForm(), title: 'Unga', categoryId }, tree, []);
    expect(body).toMatchObject(expected);
  });
});
