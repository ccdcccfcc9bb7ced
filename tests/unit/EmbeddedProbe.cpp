// A library for EmbeddedLibraryTest: it takes one function from the program that
// loads it, as the web layer takes the layers below it.
extern "C" int EmbeddedProbeHost();
#ifdef PROBE_MISSING
extern "C" int EmbeddedProbeMissing();
#endif

extern "C" __attribute__((visibility("default"))) int EmbeddedProbeAnswer() {
#ifdef PROBE_MISSING
    return EmbeddedProbeMissing();
#else
    return 40 + EmbeddedProbeHost();
#endif
}
