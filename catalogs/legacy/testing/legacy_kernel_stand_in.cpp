// The stand-in for the previous generation's kernel library: the catalog only
// needs it to load, and calls nothing in it.
extern "C" __attribute__((visibility("default"))) int QevLegacyKernelStandIn() { return 1; }
