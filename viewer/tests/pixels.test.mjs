// The test helpers against closed forms.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { convexHullArea, hueOf } from './pixels.mjs';

test('hull area: a square with inner and repeated points, a triangle, a segment', () => {
  assert.equal(convexHullArea([[0, 0], [4, 0], [4, 4], [0, 4], [2, 2], [1, 3], [4, 0]]), 16);
  assert.equal(convexHullArea([[0, 0], [6, 0], [0, 3]]), 9);
  assert.equal(convexHullArea([[0, 0], [1, 1], [2, 2]]), 0);
});

test('hue: primaries and a tint keep their hue', () => {
  assert.equal(hueOf(255, 0, 0).hue, 0);
  assert.equal(hueOf(0, 255, 0).hue, 120);
  assert.equal(hueOf(0, 0, 255).hue, 240);
  const tint = hueOf(0.78 * 255 + 0.22 * 31, 0.78 * 255 + 0.22 * 111, 0.78 * 255 + 0.22 * 209);
  assert.ok(Math.abs(tint.hue - hueOf(31, 111, 209).hue) < 1);
});
