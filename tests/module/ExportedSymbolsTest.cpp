// The built module exports exactly its entry points: everything else, the SDK included, stays
// hidden. Reads the dynamic symbol table of the bundle's shared library.
#include "support/BundleUnderTest.h"

#include <gtest/gtest.h>

#include <elf.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace
{

// Names of the defined global and weak symbols of the dynamic symbol table.
std::set<std::string> exportedSymbols(const std::vector<char>& image)
{
    std::set<std::string> names;
    if (image.size() < sizeof(Elf64_Ehdr))
        return names;
    Elf64_Ehdr header;
    std::memcpy(&header, image.data(), sizeof header);
    if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != ELFCLASS64)
        return names;
    const auto section = [&](size_t i)
    {
        Elf64_Shdr s;
        std::memcpy(&s, image.data() + header.e_shoff + i * sizeof(Elf64_Shdr), sizeof s);
        return s;
    };
    if (header.e_shoff + size_t{header.e_shnum} * sizeof(Elf64_Shdr) > image.size())
        return names;
    for (size_t i = 0; i < header.e_shnum; ++i)
    {
        const Elf64_Shdr dynsym = section(i);
        if (dynsym.sh_type != SHT_DYNSYM || dynsym.sh_link >= header.e_shnum)
            continue;
        const Elf64_Shdr strtab = section(dynsym.sh_link);
        if (dynsym.sh_offset + dynsym.sh_size > image.size() ||
            strtab.sh_offset + strtab.sh_size > image.size())
            return names;
        for (size_t k = 0; k < dynsym.sh_size / sizeof(Elf64_Sym); ++k)
        {
            Elf64_Sym sym;
            std::memcpy(&sym, image.data() + dynsym.sh_offset + k * sizeof(Elf64_Sym), sizeof sym);
            const int binding = ELF64_ST_BIND(sym.st_info);
            if (sym.st_shndx == SHN_UNDEF ||
                (binding != STB_GLOBAL && binding != STB_WEAK && binding != STB_GNU_UNIQUE))
                continue;
            if (sym.st_name >= strtab.sh_size)
                continue;
            names.insert(std::string(image.data() + strtab.sh_offset + sym.st_name));
        }
    }
    return names;
}

} // namespace

TEST(ExportedSymbols, moduleExportsOnlyItsFiveEntryPoints)
{
    const std::string library =
        mfk::test::bundleUnderTest() + "/Contents/x86_64-linux/vxm_barvox.so";
    std::ifstream file(library, std::ios::binary);
    ASSERT_TRUE(file) << "cannot read " << library;
    const std::vector<char> image((std::istreambuf_iterator<char>(file)),
                                  std::istreambuf_iterator<char>());

    const std::set<std::string> expected = {"GetPluginFactory", "InitDll", "ExitDll", "ModuleEntry",
                                            "ModuleExit"};
    EXPECT_EQ(exportedSymbols(image), expected);
}
