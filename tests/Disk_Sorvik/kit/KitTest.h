#pragma once
// Kit tests need one QApplication for the whole program (offscreen, as ctest sets it).

#include <QApplication>

#include <gtest/gtest.h>

namespace sorvik::test {

class KitTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        static int argc = 1;
        static char name[] = "tests_app_kit";
        static char *argv[] = { name, nullptr };
        if (!QApplication::instance())
            new QApplication(argc, argv);
    }
};

} // namespace sorvik::test
