#pragma once
// The window tests' main(): QTEST_MAIN's, with the application set up as the game sets it up
// (style, palette, Qt's French texts, accessible roles, icon), so that the tests run what
// players run.

#include <QApplication>
#include <QTest>

#include "application.h"

namespace ziruded::testing {

template <class Test>
int runWithTheGamesApplication(int argc, char* argv[]) {
    QApplication app(argc, argv);
    setUpApplication(app);
    Test test;
    return QTest::qExec(&test, argc, argv);
}

}  // namespace ziruded::testing

// In place of QTEST_MAIN(Test).
#define ZIRUDED_WINDOW_TEST_MAIN(Test) \
    int main(int argc, char* argv[]) { return ziruded::testing::runWithTheGamesApplication<Test>(argc, argv); }
