// The Windows bundle's moduleinfo.json against the factory of the module loaded with
// LoadLibraryW: class ids, categories and names, in the factory's order. jsoncpp has no MinGW
// build, so the file's string values are read by a reader just big enough for what the writer
// emits.
#include "host/Module.h"

#include "pluginterfaces/base/funknown.h"
#include "pluginterfaces/base/ipluginbase.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

using namespace Steinberg;

namespace
{

// The string values of `key` from `from` on, in file order, with \" and \\ undone.
std::vector<std::string> valuesOf(const std::string& json, const std::string& key, size_t from)
{
    std::vector<std::string> values;
    const std::string marker = "\"" + key + "\": \"";
    for (size_t at = json.find(marker, from); at != std::string::npos; at = json.find(marker, at))
    {
        at += marker.size();
        std::string value;
        while (at < json.size() && json[at] != '"')
        {
            if (json[at] == '\\' && at + 1 < json.size())
                ++at;
            value += json[at++];
        }
        values.push_back(value);
    }
    return values;
}

} // namespace

TEST(ModuleInfoWin, bundleFileListsTheLoadedFactorysClasses)
{
    std::ifstream in(std::string(MFK_BUNDLE_DIR) + "/Contents/Resources/moduleinfo.json",
                     std::ios::binary);
    ASSERT_TRUE(in) << "the bundle has no moduleinfo.json";
    std::stringstream text;
    text << in.rdbuf();
    const std::string json = text.str();

    std::string error;
    auto module = mfk::host::Module::load(MFK_BUNDLE_DIR, &error);
    ASSERT_NE(module, nullptr) << error;
    FUnknownPtr<IPluginFactory2> factory(module->factory());
    ASSERT_TRUE(factory);

    using Entry = std::tuple<std::string, std::string, std::string>; // cid, category, name
    std::vector<Entry> expected;
    for (int32 i = 0; i < factory->countClasses(); ++i)
    {
        PClassInfo2 info{};
        ASSERT_EQ(factory->getClassInfo2(i, &info), kResultOk);
        char8 cid[33] = {};
        FUID::fromTUID(info.cid).toString(cid);
        expected.emplace_back(cid, info.category, info.name);
    }
    ASSERT_FALSE(expected.empty());

    // The module's own name comes before the class list; the library's file name, not a path.
    const size_t classes = json.find("\"Classes\": [");
    ASSERT_NE(classes, std::string::npos);
    const std::vector<std::string> moduleName = valuesOf(json.substr(0, classes), "Name", 0);
    ASSERT_EQ(moduleName.size(), 1u);
    EXPECT_EQ(moduleName[0], "vxm_barvox");

    const auto cids = valuesOf(json, "CID", classes);
    const auto categories = valuesOf(json, "Category", classes);
    const auto names = valuesOf(json, "Name", classes);
    ASSERT_EQ(cids.size(), expected.size());
    ASSERT_EQ(categories.size(), expected.size());
    ASSERT_EQ(names.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(Entry(cids[i], categories[i], names[i]), expected[i]) << "class " << i;
}
