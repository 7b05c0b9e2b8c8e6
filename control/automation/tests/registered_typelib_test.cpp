// The type library ZAVOVO as hosts find it, through the registry (LoadRegTypeLib of LIBID_ZAVOVO
// 1.0), checked against the tables of the type library's own test: that test is compiled here
// again with its library opened from the registration instead of the file ZAVOVO.tlb.
#include <windows.h>
#include <oleauto.h>

#include "nydra_interfaces.h"

namespace {

HRESULT LoadRegisteredZavovo(LPCOLESTR /*the file the table test names*/, REGKIND, ITypeLib** library) {
    return LoadRegTypeLib(LIBID_ZAVOVO, kZavovoVersionMajor, kZavovoVersionMinor, 0, library);
}

}  // namespace

#define LoadTypeLibEx LoadRegisteredZavovo
#include "../typelib/typelib_contents_test.cpp"
#undef LoadTypeLibEx

#include "test_support.h"

namespace {

TEST(RegisteredTypeLibrary, IsTheResourceOfTheRegisteredServer) {
    BSTR path = nullptr;
    ASSERT_EQ(QueryPathOfRegTypeLib(LIBID_ZAVOVO, 1, 0, 0, &path), S_OK);
    EXPECT_EQ(lstrcmpiW(path, nydra_test::OcxPath()), 0) << path;
    SysFreeString(path);
}

}  // namespace
