// Leak-checker settings of the GUI test programs.

// fontconfig keeps one configuration for the life of the process (the same 288 bytes however
// often the toolkit starts and stops); LSan reports it although nothing of ours holds it.
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}
