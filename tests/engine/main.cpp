// The engine creates the application object itself on first use, as it does
// for a runner that knows nothing of Qt; the tests leave that to it.
#include <gtest/gtest.h>

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
