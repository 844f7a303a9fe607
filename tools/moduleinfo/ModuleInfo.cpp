#include "ModuleInfo.h"

#include "pluginterfaces/base/funknown.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <vector>

namespace mfk::moduleinfo
{

using namespace Steinberg;

namespace
{

// The factory's fixed-size fields need not be terminated; read at most their size.
std::string fixedString(const char8* text, size_t size)
{
    return std::string(text, strnlen(text, size));
}

std::string quoted(std::string_view text)
{
    std::string out = "\"";
    for (const char c : text)
    {
        switch (c)
        {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (static_cast<unsigned char>(c) < 0x20)
            {
                char escape[8];
                std::snprintf(escape, sizeof(escape), "\\u%04x", static_cast<unsigned>(c));
                out += escape;
            }
            else
                out += c;
        }
    }
    return out + "\"";
}

const char* boolean(bool value)
{
    return value ? "true" : "false";
}

// Sub-categories travel as one '|'-separated string, split here as the SDK's hosting code splits
// it: an empty part between two bars stays, a bar at the end adds none.
std::vector<std::string> splitCategories(const std::string& text)
{
    std::vector<std::string> parts;
    for (size_t start = 0; start < text.size();)
    {
        const size_t end = std::min(text.find('|', start), text.size());
        parts.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

// FUID's text, not the raw bytes: Windows keeps a TUID in COM order, and the text must be the
// same on every platform.
std::string cidText(const TUID cid)
{
    char8 text[33] = {};
    FUID::fromTUID(cid).toString(text);
    return text;
}

struct ClassEntry
{
    std::string cid, category, name, vendor, version, sdkVersion;
    std::vector<std::string> subCategories;
    uint32 flags = 0;
    int32 cardinality = PClassInfo::kManyInstances;
};

// Hosts list a class without a vendor of its own under the factory's vendor, and the SDK's
// moduleinfo tools compare the file with that listing.
std::vector<ClassEntry> classesOf(IPluginFactory& factory, const std::string& factoryVendor)
{
    IPluginFactory2* factory2 = nullptr;
    if (factory.queryInterface(IPluginFactory2::iid, reinterpret_cast<void**>(&factory2)) !=
        kResultOk)
        factory2 = nullptr;
    std::vector<ClassEntry> classes;
    const int32 count = factory.countClasses();
    for (int32 i = 0; i < count; ++i)
    {
        ClassEntry entry;
        PClassInfo2 info2{};
        PClassInfo info{};
        if (factory2 && factory2->getClassInfo2(i, &info2) == kResultOk)
        {
            entry.cid = cidText(info2.cid);
            entry.category = fixedString(info2.category, sizeof(info2.category));
            entry.name = fixedString(info2.name, sizeof(info2.name));
            entry.vendor = fixedString(info2.vendor, sizeof(info2.vendor));
            entry.version = fixedString(info2.version, sizeof(info2.version));
            entry.sdkVersion = fixedString(info2.sdkVersion, sizeof(info2.sdkVersion));
            entry.subCategories =
                splitCategories(fixedString(info2.subCategories, sizeof(info2.subCategories)));
            entry.flags = info2.classFlags;
            entry.cardinality = info2.cardinality;
        }
        else if (factory.getClassInfo(i, &info) == kResultOk)
        {
            entry.cid = cidText(info.cid);
            entry.category = fixedString(info.category, sizeof(info.category));
            entry.name = fixedString(info.name, sizeof(info.name));
            entry.cardinality = info.cardinality;
        }
        else
            continue;
        if (entry.vendor.empty())
            entry.vendor = factoryVendor;
        classes.push_back(entry);
    }
    if (factory2)
        factory2->release();
    return classes;
}

} // namespace

std::string moduleInfoJson(IPluginFactory& factory, const std::string& moduleName,
                           const std::string& version)
{
    PFactoryInfo info{};
    if (factory.getFactoryInfo(&info) != kResultOk)
        info = PFactoryInfo{};
    const std::string vendor = fixedString(info.vendor, sizeof(info.vendor));
    const std::vector<ClassEntry> classes = classesOf(factory, vendor);

    std::string out = "{\n";
    out += "  \"Name\": " + quoted(moduleName) + ",\n";
    out += "  \"Version\": " + quoted(version) + ",\n";
    out += "  \"Factory Info\": {\n";
    out += "    \"Vendor\": " + quoted(vendor) + ",\n";
    out += "    \"URL\": " + quoted(fixedString(info.url, sizeof(info.url))) + ",\n";
    out += "    \"E-Mail\": " + quoted(fixedString(info.email, sizeof(info.email))) + ",\n";
    out += "    \"Flags\": {\n";
    out +=
        std::string("      \"Unicode\": ") + boolean(info.flags & PFactoryInfo::kUnicode) + ",\n";
    out += std::string("      \"Classes Discardable\": ") +
           boolean(info.flags & PFactoryInfo::kClassesDiscardable) + ",\n";
    out += std::string("      \"Component Non Discardable\": ") +
           boolean(info.flags & PFactoryInfo::kComponentNonDiscardable) + "\n";
    out += "    }\n";
    out += "  },\n";
    out += "  \"Classes\": [";
    for (size_t c = 0; c < classes.size(); ++c)
    {
        const ClassEntry& e = classes[c];
        out += c == 0 ? "\n" : ",\n";
        out += "    {\n";
        out += "      \"CID\": " + quoted(e.cid) + ",\n";
        out += "      \"Category\": " + quoted(e.category) + ",\n";
        out += "      \"Name\": " + quoted(e.name) + ",\n";
        out += "      \"Vendor\": " + quoted(e.vendor) + ",\n";
        out += "      \"Version\": " + quoted(e.version) + ",\n";
        out += "      \"SDKVersion\": " + quoted(e.sdkVersion) + ",\n";
        if (!e.subCategories.empty())
        {
            out += "      \"Sub Categories\": [";
            for (size_t s = 0; s < e.subCategories.size(); ++s)
                out += (s == 0 ? "" : ", ") + quoted(e.subCategories[s]);
            out += "],\n";
        }
        out += "      \"Class Flags\": " + std::to_string(e.flags) + ",\n";
        out += "      \"Cardinality\": " + std::to_string(e.cardinality) + ",\n";
        out += "      \"Snapshots\": []\n";
        out += "    }";
    }
    out += classes.empty() ? "]\n" : "\n  ]\n";
    out += "}\n";
    return out;
}

} // namespace mfk::moduleinfo
