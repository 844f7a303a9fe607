// The moduleinfo.json in the built bundle against the module as a host lists it, the writer
// against a factory whose texts need escaping, and the tool's refusal of a bundle it cannot load.
#include "ModuleInfo.h"
#include "HostListing.h"
#include "host/Module.h"
#include "support/BundleUnderTest.h"

#include "pluginterfaces/base/ipluginbase.h"

#include <gtest/gtest.h>
#include <json/json.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <vector>

using namespace Steinberg;

namespace
{

Json::Value parseStrict(const std::string& text)
{
    Json::CharReaderBuilder builder;
    Json::CharReaderBuilder::strictMode(&builder.settings_);
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    Json::Value root;
    std::string errors;
    EXPECT_TRUE(reader->parse(text.data(), text.data() + text.size(), &root, &errors)) << errors;
    return root;
}

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> strings(const Json::Value& array)
{
    std::vector<std::string> out;
    for (const Json::Value& v : array)
        out.push_back(v.asString());
    return out;
}

// The file's class list against a host's listing of the module, field by field and in order.
void expectListsClasses(const Json::Value& classes,
                        const std::vector<mfk::test::ListedClass>& listed)
{
    ASSERT_TRUE(classes.isArray());
    ASSERT_EQ(classes.size(), listed.size());
    for (Json::ArrayIndex i = 0; i < classes.size(); ++i)
    {
        SCOPED_TRACE(i);
        const Json::Value& c = classes[i];
        const mfk::test::ListedClass& l = listed[i];
        EXPECT_EQ(c["CID"].asString(), l.cid);
        EXPECT_EQ(c["Category"].asString(), l.category);
        EXPECT_EQ(c["Name"].asString(), l.name);
        EXPECT_EQ(c["Vendor"].asString(), l.vendor);
        EXPECT_EQ(c["Version"].asString(), l.version);
        EXPECT_EQ(c["SDKVersion"].asString(), l.sdkVersion);
        // The SDK's writer leaves the key out for a class without sub-categories.
        EXPECT_EQ(c.isMember("Sub Categories"), !l.subCategories.empty());
        EXPECT_EQ(strings(c["Sub Categories"]), l.subCategories);
        EXPECT_EQ(c["Class Flags"].asUInt(), l.classFlags);
        EXPECT_EQ(c["Cardinality"].asInt(), l.cardinality);
        EXPECT_TRUE(c["Snapshots"].isArray());
        EXPECT_EQ(c["Snapshots"].size(), 0u);
    }
}

bool exists(const std::string& path)
{
    struct stat st
    {
    };
    return ::stat(path.c_str(), &st) == 0;
}

} // namespace

TEST(ModuleInfo, bundleFileListsTheModuleAsAHostReadsIt)
{
    const Json::Value info =
        parseStrict(readFile(mfk::test::bundleUnderTest() + "/Contents/Resources/moduleinfo.json"));
    std::string error;
    auto module = mfk::host::Module::load(mfk::test::bundleUnderTest(), &error);
    ASSERT_NE(module, nullptr) << error;
    IPluginFactory* factory = module->factory();
    ASSERT_NE(factory, nullptr);
    // A host would list the Unicode records of a version 3 factory, which hostListing does not
    // read.
    EXPECT_FALSE(FUnknownPtr<IPluginFactory3>(factory));

    EXPECT_EQ(info["Name"].asString(), "vxm_barvox");
    EXPECT_EQ(info["Version"].asString(), MFK_PROJECT_VERSION);
    PFactoryInfo fi{};
    ASSERT_EQ(factory->getFactoryInfo(&fi), kResultOk);
    const Json::Value& fj = info["Factory Info"];
    EXPECT_EQ(fj["Vendor"].asString(), fi.vendor);
    EXPECT_EQ(fj["URL"].asString(), fi.url);
    EXPECT_EQ(fj["E-Mail"].asString(), fi.email);
    EXPECT_EQ(fj["Flags"]["Unicode"].asBool(), (fi.flags & PFactoryInfo::kUnicode) != 0);
    EXPECT_EQ(fj["Flags"]["Classes Discardable"].asBool(),
              (fi.flags & PFactoryInfo::kClassesDiscardable) != 0);
    EXPECT_EQ(fj["Flags"]["Component Non Discardable"].asBool(),
              (fi.flags & PFactoryInfo::kComponentNonDiscardable) != 0);

    const auto listed = mfk::test::hostListing(*factory);
    ASSERT_FALSE(listed.empty());
    expectListsClasses(info["Classes"], listed);
    // The class records carry the version of CMakeLists.txt, as the file's own field does.
    for (const mfk::test::ListedClass& l : listed)
        EXPECT_EQ(l.version, MFK_PROJECT_VERSION) << l.name;
}

namespace
{

// A factory with texts that JSON must escape, a class that has only a version 1 record and one
// that has none.
struct AwkwardFactory : IPluginFactory2
{
    tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override
    {
        if (FUnknownPrivate::iidEqual(iid, IPluginFactory2::iid) ||
            FUnknownPrivate::iidEqual(iid, IPluginFactory::iid) ||
            FUnknownPrivate::iidEqual(iid, FUnknown::iid))
        {
            *obj = static_cast<IPluginFactory2*>(this);
            return kResultOk;
        }
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 PLUGIN_API addRef() override { return 2; }
    uint32 PLUGIN_API release() override { return 1; }
    tresult PLUGIN_API getFactoryInfo(PFactoryInfo* info) override
    {
        *info = PFactoryInfo("Quote \" and \\ backslash", "http://x/?a=1&b=\"2\"", "tab\there", 0);
        info->flags = PFactoryInfo::kClassesDiscardable; // the constructor may add kUnicode
        return kResultOk;
    }
    int32 PLUGIN_API countClasses() override { return 3; }
    tresult PLUGIN_API getClassInfo(int32 index, PClassInfo* info) override
    {
        if (index != 1)
            return kResultFalse;
        const FUID cid(0x01020304, 0x05060708, 0x090A0B0C, 0x0D0E0F10);
        *info = PClassInfo(cid.toTUID(), 1, "Line\nbreak", "Old Class");
        return kResultOk;
    }
    tresult PLUGIN_API getClassInfo2(int32 index, PClassInfo2* info) override
    {
        if (index != 0)
            return kResultFalse;
        const FUID cid(0xAABBCCDD, 0x11223344, 0x55667788, 0x99AA00FF);
        *info = PClassInfo2(cid.toTUID(), 7, "Audio Module Class", "Bell \x07 name", 5,
                            "Fx|Delay||Mono|", "V\"endor", "1.2.3", "VST 3.8.1");
        return kResultOk;
    }
    tresult PLUGIN_API createInstance(FIDString, FIDString, void** obj) override
    {
        *obj = nullptr;
        return kNotImplemented;
    }
};

} // namespace

TEST(ModuleInfo, writerEscapesTextsAndListsClassesAsAHostReadsThem)
{
    AwkwardFactory factory;
    const Json::Value info =
        parseStrict(mfk::moduleinfo::moduleInfoJson(factory, "we\"ird", "0.1"));
    EXPECT_EQ(info["Name"].asString(), "we\"ird");
    EXPECT_EQ(info["Factory Info"]["Vendor"].asString(), "Quote \" and \\ backslash");
    EXPECT_EQ(info["Factory Info"]["URL"].asString(), "http://x/?a=1&b=\"2\"");
    EXPECT_EQ(info["Factory Info"]["E-Mail"].asString(), "tab\there");
    EXPECT_TRUE(info["Factory Info"]["Flags"]["Classes Discardable"].asBool());
    EXPECT_FALSE(info["Factory Info"]["Flags"]["Unicode"].asBool());

    const Json::Value& classes = info["Classes"];
    expectListsClasses(classes, mfk::test::hostListing(factory));
    // What that listing means here: the class without any record is left out, an own vendor is
    // kept, the class with only a version 1 record is listed under the factory's vendor, and an
    // empty sub-category between two bars stays while the bar at the end adds none.
    ASSERT_EQ(classes.size(), 2u);
    EXPECT_EQ(classes[0]["Name"].asString(), "Bell \x07 name");
    EXPECT_EQ(classes[0]["Vendor"].asString(), "V\"endor");
    EXPECT_EQ(strings(classes[0]["Sub Categories"]),
              (std::vector<std::string>{"Fx", "Delay", "", "Mono"}));
    EXPECT_EQ(classes[1]["Category"].asString(), "Line\nbreak");
    EXPECT_EQ(classes[1]["Vendor"].asString(), "Quote \" and \\ backslash");
    EXPECT_EQ(classes[1]["Version"].asString(), "");
}

TEST(ModuleInfo, toolRefusesABundleItCannotLoadAndWritesNothing)
{
    const std::string output = ::testing::TempDir() + "moduleinfo-refused.json";
    std::remove(output.c_str());
    const std::string command = std::string("'") + MFK_MODULEINFO_TOOL +
                                "' /nonexistent/none.vst3 1.0 '" + output + "' 2>/dev/null";
    const int status = std::system(command.c_str());
    EXPECT_NE(status, 0);
    EXPECT_FALSE(exists(output));
    EXPECT_FALSE(exists(output + ".partial"));
}
