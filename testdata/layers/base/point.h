/*
 * Holds a plain coordinate pair, uninitialised unless its creator supplies values.
 */
#pragma once
#include <vector>

struct Point {
  double x, y;
};
