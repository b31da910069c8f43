/*
 * Holds one empty test, which passes as soon as it runs.
 */
#include <gtest/gtest.h>
#include "gdi/fontsource/font_source.h"
TEST(Tmp, Z) {}
