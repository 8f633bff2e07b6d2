#pragma once
// Widget tests share one QApplication (offscreen, as ctest sets it).

#include "tests/support/QtApplication.h"

#include <QApplication>

#include <gtest/gtest.h>

namespace sorvik::test {

class KitTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { ensureQtApplication<QApplication>(); }
};

} // namespace sorvik::test
