// A shared object with one exported function, loaded by the module tests.
extern "C" __attribute__((visibility("default"))) int bidi_test_twice(int value) {
  return 2 * value;
}
