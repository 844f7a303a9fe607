// The Windows bundle's moduleinfo.json against the module loaded with LoadLibraryW as a host
// lists it: every field of every class, in the factory's order. jsoncpp has no MinGW build, so
// the file is read by a reader just big enough for what the writer emits.
#include "host/Module.h"
#include "module/HostListing.h"
#include "support/BundleUnderTest.h"

#include "pluginterfaces/base/funknown.h"
#include "pluginterfaces/base/ipluginbase.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using namespace Steinberg;

namespace
{

// Reads the quoted string at json[at] (on its opening quote), with \" and \\ undone.
std::string stringAt(const std::string& json, size_t& at)
{
    std::string value;
    for (++at; at < json.size() && json[at] != '"'; ++at)
    {
        if (json[at] == '\\' && at + 1 < json.size())
            ++at;
        value += json[at];
    }
    ++at;
    return value;
}

// One class object of the file: the values of its keys, read in the writer's layout.
struct ClassText
{
    std::string text;

    size_t valueOf(const std::string& key) const
    {
        const size_t at = text.find("\"" + key + "\": ");
        return at == std::string::npos ? at : at + key.size() + 4;
    }
    std::string string(const std::string& key) const
    {
        size_t at = valueOf(key);
        return at == std::string::npos || text[at] != '"' ? "<missing>" : stringAt(text, at);
    }
    long long number(const std::string& key) const
    {
        const size_t at = valueOf(key);
        return at == std::string::npos ? -1 : std::strtoll(text.c_str() + at, nullptr, 10);
    }
    std::vector<std::string> strings(const std::string& key) const
    {
        std::vector<std::string> values;
        size_t at = valueOf(key);
        if (at == std::string::npos || text[at] != '[')
            return values;
        for (++at; at < text.size() && text[at] != ']';)
        {
            if (text[at] == '"')
                values.push_back(stringAt(text, at));
            else
                ++at;
        }
        return values;
    }
};

// The class objects after "Classes", each from its "CID" to the next.
std::vector<ClassText> classesOf(const std::string& json)
{
    std::vector<ClassText> classes;
    const std::string marker = "\"CID\": ";
    size_t at = json.find(marker, json.find("\"Classes\": ["));
    while (at != std::string::npos)
    {
        const size_t next = json.find(marker, at + marker.size());
        classes.push_back({json.substr(at, next == std::string::npos ? next : next - at)});
        at = next;
    }
    return classes;
}

} // namespace

TEST(ModuleInfoWin, bundleFileListsTheModuleAsAHostReadsIt)
{
    std::ifstream in(mfk::test::bundleUnderTest() + "/Contents/Resources/moduleinfo.json",
                     std::ios::binary);
    ASSERT_TRUE(in) << "the bundle has no moduleinfo.json";
    std::stringstream text;
    text << in.rdbuf();
    const std::string json = text.str();

    std::string error;
    auto module = mfk::host::Module::load(mfk::test::bundleUnderTest(), &error);
    ASSERT_NE(module, nullptr) << error;
    ASSERT_NE(module->factory(), nullptr);
    EXPECT_FALSE(FUnknownPtr<IPluginFactory3>(module->factory()))
        << "a host would list the Unicode records, which hostListing does not read";
    const auto listed = mfk::test::hostListing(*module->factory());
    ASSERT_FALSE(listed.empty());

    // The module's own name comes first; the library's file name, not a path.
    size_t name = json.find("\"Name\": ");
    ASSERT_LT(name, json.find("\"Classes\": ["));
    name += 8;
    EXPECT_EQ(stringAt(json, name), "vxm_barvox");

    const auto classes = classesOf(json);
    ASSERT_EQ(classes.size(), listed.size());
    for (size_t i = 0; i < listed.size(); ++i)
    {
        SCOPED_TRACE(i);
        const ClassText& c = classes[i];
        const mfk::test::ListedClass& l = listed[i];
        EXPECT_EQ(c.string("CID"), l.cid);
        EXPECT_EQ(c.string("Category"), l.category);
        EXPECT_EQ(c.string("Name"), l.name);
        EXPECT_EQ(c.string("Vendor"), l.vendor);
        EXPECT_EQ(c.string("Version"), l.version);
        EXPECT_EQ(c.string("SDKVersion"), l.sdkVersion);
        EXPECT_EQ(c.strings("Sub Categories"), l.subCategories);
        EXPECT_EQ(c.number("Class Flags"), static_cast<long long>(l.classFlags));
        EXPECT_EQ(c.number("Cardinality"), static_cast<long long>(l.cardinality));
    }
}
