// The reference (docs/reference.html, as built) against the type library that the ocx carries
// (ZAVOVO.tlb, as built), read through LoadTypeLibEx: every method, property and event of the
// library has its row in the reference's generated tables, with its dispatch identifier and its
// help string, and every constant of voiesKRT and Vcalibre its row with its value; and the
// reference's tables hold no member that the library lacks.
#include <windows.h>
#include <oleauto.h>
#include <wrl/client.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "docs_paths.h"

using Microsoft::WRL::ComPtr;

namespace {

std::string Utf8(const wchar_t* text) {
    if (!text || !*text) return {};
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), size, nullptr, nullptr);
    out.resize(static_cast<size_t>(size) - 1);
    return out;
}

// Text of an HTML cell as a reader sees it: tags dropped (a line break as a line feed), the
// entities that cmark-gfm writes decoded, runs of white space as one space.
std::string CellText(const std::string& html) {
    std::string text;
    for (size_t i = 0; i < html.size();) {
        if (html[i] == '<') {
            const size_t end = html.find('>', i);
            if (html.compare(i, 3, "<br") == 0) text += '\n';
            i = end == std::string::npos ? html.size() : end + 1;
            continue;
        }
        if (html[i] == '&') {
            static const std::pair<const char*, char> kEntities[] = {
                {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&#39;", '\''}};
            bool decoded = false;
            for (const auto& [entity, c] : kEntities)
                if (html.compare(i, std::strlen(entity), entity) == 0) {
                    text += c;
                    i += std::strlen(entity);
                    decoded = true;
                    break;
                }
            if (decoded) continue;
        }
        text += html[i++];
    }
    std::string collapsed;
    for (const char c : text) {
        const bool space = c == ' ' || c == '\t' || c == '\r';
        if (space && (collapsed.empty() || collapsed.back() == ' ' || collapsed.back() == '\n')) continue;
        if (c == '\n' && !collapsed.empty() && collapsed.back() == ' ') collapsed.pop_back();
        collapsed += space ? ' ' : c;
    }
    while (!collapsed.empty() && collapsed.back() == ' ') collapsed.pop_back();
    return collapsed;
}

// Every table row of the page, as the texts of its cells.
std::vector<std::vector<std::string>> Rows(const std::string& html) {
    std::vector<std::vector<std::string>> rows;
    for (size_t row = html.find("<tr>"); row != std::string::npos; row = html.find("<tr>", row + 4)) {
        const size_t rowEnd = html.find("</tr>", row);
        if (rowEnd == std::string::npos) break;
        std::vector<std::string> cells;
        for (size_t cell = html.find("<td", row); cell != std::string::npos && cell < rowEnd;
             cell = html.find("<td", cell + 3)) {
            const size_t open = html.find('>', cell) + 1;
            const size_t close = html.find("</td>", open);
            cells.push_back(CellText(html.substr(open, close - open)));
        }
        if (!cells.empty()) rows.push_back(cells);
    }
    return rows;
}

std::string ReadPage() {
    std::ifstream file(NYDRA_REFERENCE_PATH, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

std::string Hex(MEMBERID id) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08lX", static_cast<unsigned long>(id));
    return text;
}

struct Member {
    std::string name;
    MEMBERID id;
    std::string help;
};

// The members that one type description declares, a property once for its get and let entries.
std::vector<Member> FunctionsOf(ITypeInfo* info) {
    TYPEATTR* attributes = nullptr;
    EXPECT_EQ(info->GetTypeAttr(&attributes), S_OK);
    std::vector<Member> members;
    std::set<MEMBERID> seen;
    for (UINT i = 0; i < attributes->cFuncs; ++i) {
        FUNCDESC* function = nullptr;
        EXPECT_EQ(info->GetFuncDesc(i, &function), S_OK);
        const MEMBERID id = function->memid;
        info->ReleaseFuncDesc(function);
        if (!seen.insert(id).second) continue;
        BSTR name = nullptr, help = nullptr;
        EXPECT_EQ(info->GetDocumentation(id, &name, &help, nullptr, nullptr), S_OK);
        // The dispatch view also lists the members inherited from IUnknown and IDispatch.
        static const std::set<std::string> kInherited = {"QueryInterface", "AddRef", "Release",
                                                          "GetTypeInfoCount", "GetTypeInfo",
                                                          "GetIDsOfNames", "Invoke"};
        if (!kInherited.count(Utf8(name))) members.push_back({Utf8(name), id, Utf8(help)});
        SysFreeString(name);
        SysFreeString(help);
    }
    info->ReleaseTypeAttr(attributes);
    return members;
}

std::map<std::string, long> ConstantsOf(ITypeInfo* info) {
    TYPEATTR* attributes = nullptr;
    EXPECT_EQ(info->GetTypeAttr(&attributes), S_OK);
    std::map<std::string, long> constants;
    for (UINT i = 0; i < attributes->cVars; ++i) {
        VARDESC* variable = nullptr;
        EXPECT_EQ(info->GetVarDesc(i, &variable), S_OK);
        BSTR name = nullptr;
        UINT count = 0;
        EXPECT_EQ(info->GetNames(variable->memid, &name, 1, &count), S_OK);
        constants[Utf8(name)] = V_I4(variable->lpvarValue);
        SysFreeString(name);
        info->ReleaseVarDesc(variable);
    }
    info->ReleaseTypeAttr(attributes);
    return constants;
}

class Reference : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(LoadTypeLibEx(NYDRA_TYPELIB_PATH, REGKIND_NONE, &library_), S_OK) << Utf8(NYDRA_TYPELIB_PATH);
        const std::string page = ReadPage();
        ASSERT_FALSE(page.empty()) << "cannot read " << Utf8(NYDRA_REFERENCE_PATH);
        rows_ = Rows(page);
    }

    ComPtr<ITypeInfo> Type(const wchar_t* name) {
        ComPtr<ITypeInfo> found;
        for (UINT i = 0; i < library_->GetTypeInfoCount(); ++i) {
            ComPtr<ITypeInfo> info;
            BSTR typeName = nullptr;
            library_->GetTypeInfo(i, &info);
            library_->GetDocumentation(static_cast<INT>(i), &typeName, nullptr, nullptr, nullptr);
            if (typeName && std::wstring(typeName) == name) found = info;
            SysFreeString(typeName);
        }
        EXPECT_TRUE(found) << Utf8(name);
        return found;
    }

    // The generated row of a member: its name, then its dispatch identifier.
    const std::vector<std::string>* MemberRow(const std::string& name, const std::string& id) const {
        for (const auto& row : rows_)
            if (row.size() == 4 && row[0] == name && row[1].rfind(id, 0) == 0) return &row;
        return nullptr;
    }

    // Checks every member of the description; returns how many it checked.
    size_t ExpectMembers(ITypeInfo* info, bool dispatchIdsInHex) {
        const std::vector<Member> members = FunctionsOf(info);
        for (const Member& m : members) {
            const std::string id = dispatchIdsInHex ? Hex(m.id) : std::to_string(m.id);
            const std::vector<std::string>* row = MemberRow(m.name, id);
            if (!row) {
                ADD_FAILURE() << m.name << " (" << id << ") has no row in the reference";
                continue;
            }
            if (dispatchIdsInHex) {  // and its decimal form, for hosts that store it so
                EXPECT_NE((*row)[1].find("(" + std::to_string(m.id) + ")"), std::string::npos) << m.name;
            }
            const std::string help = m.help.empty() ? "—" : CellText(m.help);
            EXPECT_EQ((*row)[3], help) << m.name;
        }
        return members.size();
    }

    ComPtr<ITypeLib> library_;
    std::vector<std::vector<std::string>> rows_;
};

TEST_F(Reference, ShowsEveryMethodAndPropertyWithItsDispatchIdAndHelp) {
    const ComPtr<ITypeInfo> nydra = Type(L"_nydra");
    ASSERT_TRUE(nydra);
    EXPECT_EQ(ExpectMembers(nydra.Get(), true), 28u);  // 13 methods and 15 properties
}

TEST_F(Reference, ShowsEveryEvent) {
    const ComPtr<ITypeInfo> events = Type(L"__nydra");
    ASSERT_TRUE(events);
    EXPECT_EQ(ExpectMembers(events.Get(), false), 2u);
}

TEST_F(Reference, ShowsEveryConstantWithItsValue) {
    for (const wchar_t* enumeration : {L"voiesKRT", L"Vcalibre"}) {
        const ComPtr<ITypeInfo> info = Type(enumeration);
        ASSERT_TRUE(info);
        const std::map<std::string, long> constants = ConstantsOf(info.Get());
        EXPECT_FALSE(constants.empty());
        for (const auto& [name, value] : constants) {
            bool found = false;
            for (const auto& row : rows_)
                found = found || (row.size() == 2 && row[0] == name && row[1] == std::to_string(value));
            EXPECT_TRUE(found) << name << " = " << value << " has no row in the reference";
        }
    }
}

// A row that names a member by a dispatch identifier is one that the library has.
TEST_F(Reference, ShowsNoMemberThatTheLibraryLacks) {
    std::set<std::string> known;
    for (const wchar_t* type : {L"_nydra", L"__nydra"}) {
        const ComPtr<ITypeInfo> info = Type(type);
        ASSERT_TRUE(info);
        for (const Member& m : FunctionsOf(info.Get())) known.insert(m.name);
    }
    size_t memberRows = 0;
    for (const auto& row : rows_) {
        if (row.size() != 4 || row[1].empty() || (row[1].rfind("0x", 0) != 0 && row[1] != "1" && row[1] != "2"))
            continue;
        ++memberRows;
        EXPECT_TRUE(known.count(row[0])) << row[0] << " is in the reference, not in the library";
    }
    EXPECT_EQ(memberRows, known.size());
}

}  // namespace
