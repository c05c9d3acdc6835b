// The drawing layer's recording fake driver, built into the toolkit's test program so that the
// display tests can read what the traversal asked the device to draw.
#include "../did/draw/DID_FakeDriver.cpp"
