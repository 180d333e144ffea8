// Leaks inside system libraries that our code cannot free, for LeakSanitizer, with the reason.
extern "C" const char* __lsan_default_suppressions() {
    // libsndfile 1.2.0 does not free libvorbis's stream info when an Ogg Vorbis file fails to open
    // part-way (a damaged or cut-off clip).
    return "leak:vorbis_info_init\n";
}
