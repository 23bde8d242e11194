// Windows only: reads the application manifest back from each executable
// named on the command line and prints its active code page, then this
// program's own code page, which its manifest (linked as the programs' is)
// must have set. Every line must say UTF-8, the last one 65001.
#include <windows.h>

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    int status = 0;
    for (int i = 1; i < argc; ++i) {
        const HMODULE module = LoadLibraryExA(
            argv[i], nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
        const HRSRC found =
            module ? FindResourceA(module, MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(24)) : nullptr;
        const HGLOBAL loaded = found ? LoadResource(module, found) : nullptr;
        const char* bytes = loaded ? static_cast<const char*>(LockResource(loaded)) : nullptr;
        const std::string manifest = bytes ? std::string(bytes, SizeofResource(module, found)) : "";
        const std::string open = "<activeCodePage";
        const std::size_t at = manifest.find(open);
        const std::size_t from = at == std::string::npos ? at : manifest.find('>', at);
        const std::size_t to = from == std::string::npos ? from : manifest.find('<', from);
        const std::string page =
            to == std::string::npos ? "none" : manifest.substr(from + 1, to - from - 1);
        std::printf("%s: %s\n", argv[i], page.c_str());
        if (page != "UTF-8") status = 1;
        if (module) FreeLibrary(module);
    }
    std::printf("code page %u\n", GetACP());
    return GetACP() == CP_UTF8 ? status : 1;
}
