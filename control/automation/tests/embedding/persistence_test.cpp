// The control's settings saved with a form: restored from property bags (the demonstration's
// saved set among them, and broken sets), saved into them, kept in a stream of the control's own
// format (round trip, truncated and corrupted blocks) and in a compound document's storage
// (OleCreate, OleSave, OleLoad, damaged storages, the storage protocol); a container initialises
// a control once.
#include <gtest/gtest.h>

#include <cstring>

#include "embedding_support.h"
#include "saved_settings.h"

namespace nydra_test {
namespace {

// The errors the control's Load must return for each kind of bad value. The tests compare them
// exactly, so the same refusal reported with another code fails.
constexpr HRESULT kTypeMismatch = static_cast<HRESULT>(0x800A000D);
constexpr HRESULT kOverflow = static_cast<HRESULT>(0x800A0006);
constexpr HRESULT kInvalidPropertyValue = static_cast<HRESULT>(0x800A017C);
constexpr HRESULT kInvalidFileFormat = static_cast<HRESULT>(0x800A0141);

// These are the saved texts of a new control: NomGrandeur is saved as kSpaces50, and NomUnite and
// NomSymbole as kSpaces20 (see SavesANewControlsKeysInOrderWithTheirTypes).
const std::wstring kSpaces50 = Padded(L"", 50);
const std::wstring kSpaces20 = Padded(L"", 20);

// Reads one property through Get and returns it in Show's "TYPE:value" form, e.g. "I4:0" or
// "BSTR:V". A failed read is reported with the DISPID in hex, but because this is an EXPECT the
// test goes on comparing.
std::wstring Property(IDispatch* dispatch, DISPID id) {
    const Call call = Get(dispatch, id);
    EXPECT_EQ(call.hr, S_OK) << std::hex << id;
    return Show(call.result);
}

// Copies the float's bytes into a DWORD, the defined way to read its bit pattern. Settings are
// then compared bit for bit rather than as floats, so 0.0 and -0.0, for instance, differ.
DWORD BitsOf(float value) {
    DWORD bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// ValGrandeur must come back as VT_R4. Its bits rather than its value go into comparisons, so a
// round trip must reproduce the float exactly.
DWORD ValGrandeurBits(IDispatch* dispatch) {
    Call call = Get(dispatch, kDispidValgrandeur);
    EXPECT_EQ(V_VT(&call.result), VT_R4);
    return BitsOf(V_R4(&call.result));
}

// Everything that saving keeps, as the control shows it: the extent and the ten settings.
std::vector<std::wstring> SavedState(IOleObject* control) {
    // Element 0 is the extent as "cx x cy", followed by the nine properties in a fixed order and
    // finally the ValGrandeur bits in decimal. Tests compare whole vectors, so both sides must use
    // this order; StopsAtAValueThatCannotBeReadOrConverted reads element 0 alone.
    ComPtr<IDispatch> dispatch = DispatchOf(control);
    SIZEL extent = {};
    EXPECT_EQ(control->GetExtent(DVASPECT_CONTENT, &extent), S_OK);
    std::vector<std::wstring> state = {std::to_wstring(extent.cx) + L" x " + std::to_wstring(extent.cy)};
    for (DISPID id : {kDispidVoie, kDispidBackColor, kDispidInterval, kDispidCalibre, kDispidNomGrandeur,
                      kDispidNomUnite, kDispidNomSymbole, kDispidVersion, kDispidROM})
        state.push_back(Property(dispatch.Get(), id));
    state.push_back(std::to_wstring(ValGrandeurBits(dispatch.Get())));
    return state;
}

// Returns the interface, or null. It checks with EXPECT because gtest's ASSERT can only be used in
// functions returning void.
ComPtr<IPersistPropertyBag> BagPersistence(IUnknown* control) {
    ComPtr<IPersistPropertyBag> persist;
    EXPECT_EQ(control->QueryInterface(IID_PPV_ARGS(&persist)), S_OK);
    return persist;
}

// The same as BagPersistence, for IPersistStreamInit. It is used to save and load the control's
// own block and to ask IsDirty.
ComPtr<IPersistStreamInit> StreamPersistence(IUnknown* control) {
    ComPtr<IPersistStreamInit> persist;
    EXPECT_EQ(control->QueryInterface(IID_PPV_ARGS(&persist)), S_OK);
    return persist;
}

// A key of a bag as "TYPE:value", or "missing".
std::wstring Saved(const MemoryBag& bag, const wchar_t* key) {
    // Find gives null when the bag holds no such key, which lets tests check that a setting at its
    // default was not written.
    const Variant* value = bag.Find(key);
    return value ? Show(*value) : L"missing";
}

// Restores `bag` into `control`.
void Restore(IUnknown* control, MemoryBag& bag) {
    // An ASSERT here returns from this helper only, not from the calling test. A failed
    // QueryInterface or Load is reported, and the test goes on with the control unrestored.
    ComPtr<IPersistPropertyBag> persist;
    ASSERT_EQ(control->QueryInterface(IID_PPV_ARGS(&persist)), S_OK);
    ASSERT_EQ(persist->Load(&bag, nullptr), S_OK);
}

// --- Restoring from a property bag ----------------------------------------------------------

TEST(PropertyBag, RestoresTheDemonstrationsSavedSet) {
    ComPtr<IOleObject> control = CreateControl();
    ComPtr<IPersistPropertyBag> persist = BagPersistence(control.Get());
    ComPtr<IPropertyBag> saved = demo::Nydra1Settings();
    ASSERT_EQ(persist->Load(saved.Get(), nullptr), S_OK);

    ComPtr<IDispatch> dispatch = DispatchOf(control.Get());
    EXPECT_EQ(Property(dispatch.Get(), kDispidVoie), L"I4:0");
    EXPECT_EQ(Property(dispatch.Get(), kDispidCalibre), L"I4:1");
    EXPECT_EQ(Property(dispatch.Get(), kDispidNomGrandeur), L"BSTR:tension");
    EXPECT_EQ(Property(dispatch.Get(), kDispidNomUnite), L"BSTR:V");
    EXPECT_EQ(Property(dispatch.Get(), kDispidNomSymbole), L"BSTR:U");
    // ValGrandeur is checked by its bit pattern, so no float rounding can hide a difference.
    EXPECT_EQ(ValGrandeurBits(dispatch.Get()), 0xB9F00000u);
    EXPECT_EQ(Property(dispatch.Get(), kDispidVersion), L"BSTR:" + Padded(L"7.13", 20));
    // Shown cleaned: without the NULs, and without the spaces inside either.
    EXPECT_EQ(Property(dispatch.Get(), kDispidROM), L"BSTR:Pasder\u00E9ponsed'NYDRA");
    EXPECT_EQ(Property(dispatch.Get(), kDispidInterval), L"I4:0");
    // 0x80000005 has its high bit set, so as a LONG it is negative and the expected text is
    // "I4:-2147483643"; hence the cast.
    EXPECT_EQ(Property(dispatch.Get(), kDispidBackColor), L"I4:" + std::to_wstring(static_cast<LONG>(0x80000005)));
    SIZEL extent = {};
    ASSERT_EQ(control->GetExtent(DVASPECT_CONTENT, &extent), S_OK);
    EXPECT_EQ(extent.cx, demo::kNydra1Extent.cx);
    EXPECT_EQ(extent.cy, demo::kNydra1Extent.cy);
    // Loading alone leaves the control clean; only later changes make IsDirty answer S_OK.
    EXPECT_EQ(StreamPersistence(control.Get())->IsDirty(), S_FALSE);
}

TEST(PropertyBag, AnEmptySetGivesTheDefaults) {
    ComPtr<IOleObject> control = CreateControl();
    ComPtr<MemoryBag> bag = MemoryBag::Create();
    ASSERT_EQ(BagPersistence(control.Get())->Load(bag.Get(), nullptr), S_OK);
    ComPtr<IDispatch> dispatch = DispatchOf(control.Get());
    // A missing BackColor key gives 0x00C0E0FF, whereas a new control that was never loaded has
    // 0x80000005 (see SavesANewControlsKeysInOrderWithTheirTypes). Restoring an empty bag is
    // therefore not the same as not restoring at all.
    EXPECT_EQ(Property(dispatch.Get(), kDispidBackColor), L"I4:12640511") << "0x00C0E0FF, not the window colour";
    EXPECT_EQ(Property(dispatch.Get(), kDispidVersion), L"BSTR:" + Padded(L"7.13", 20));
    // An absent NomGrandeur shows as an empty text.
    EXPECT_EQ(Property(dispatch.Get(), kDispidNomGrandeur), L"BSTR:");
}

// A set that breaks at one key: restoring stops there with its error; the keys read before it
// keep their new values, the others their values from before.
struct BrokenRow {
    const char* name;
    const wchar_t* key;
    // This value is added under `key` ahead of every good value, so it is the one the control
    // reads for that key.
    Variant value;
    // The HRESULT that Load must return when it reaches the broken value.
    HRESULT error;
    // The expected results for four keys the bag also holds with good values. The step notes give
    // their places in the control's reading order, so each row tells which keys were read before
    // the failing one.
    LONG back_color;            // step 2
    const wchar_t* nom_grandeur;  // step 5
    const wchar_t* version;     // step 9
    const wchar_t* voie;        // step 1
};

TEST(PropertyBag, StopsAtAValueThatCannotBeReadOrConverted) {
    // BackColor of a new control, expected in rows that fail before BackColor is read.
    const LONG kBefore = static_cast<LONG>(0x80000005);
    // Traced row by row. Text for voie fails at step 1, so nothing changes. A negative Interval,
    // or calibre overflowing 16 bits, fails after voie and BackColor (3 and 0xFF) but before
    // NomGrandeur. Text for ValGrandeur fails after NomGrandeur ("abc") but before Version. voie
    // 70000 passes every key, Version included, and fails only at the scale refresh that follows,
    // keeping 70000. Text for _ExtentX fails before voie.
    const BrokenRow rows[] = {
        {"text for voie", L"voie", Text(L"deux"), kTypeMismatch, kBefore, L"", L"7.13", L"I4:0"},
        {"negative Interval", L"Interval", I4(-5), kInvalidPropertyValue, 0xFF, L"", L"7.13", L"I4:3"},
        {"calibre beyond 16 bits", L"calibre", I4(40000), kOverflow, 0xFF, L"", L"7.13", L"I4:3"},
        {"text for ValGrandeur", L"ValGrandeur", Text(L"zz"), kTypeMismatch, 0xFF, L"abc", L"7.13", L"I4:3"},
        {"voie beyond 16 bits at the scale refresh", L"voie", I4(70000), kOverflow, 0xFF, L"abc", L"9.99",
         L"I4:70000"},
        {"text for the extent", L"_ExtentX", Text(L"large"), kTypeMismatch, kBefore, L"", L"7.13", L"I4:0"},
    };
    for (const BrokenRow& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row gets a fresh control, since a Load that got partway has already changed the
        // previous one.
        ComPtr<IOleObject> control = CreateControl();
        // Only the extent of this earlier state is compared at the end, because other keys change
        // in some rows.
        const std::vector<std::wstring> before = SavedState(control.Get());
        ComPtr<MemoryBag> bag = MemoryBag::Create();
        bag->Add(row.key, row.value);  // found first: the bag answers with the first match
        // The good voie 3 is shadowed in rows whose broken key is also voie, because the bag
        // answers with the first match.
        bag->Add(L"voie", I4(3)).Add(L"BackColor", I4(0xFF)).Add(L"NomGrandeur", Text(L"abc"));
        bag->Add(L"Version", Text(L"9.99"));

        EXPECT_EQ(BagPersistence(control.Get())->Load(bag.Get(), nullptr), row.error);
        // Each failure must also leave an error description for the caller.
        EXPECT_FALSE(ErrorDescription().empty()) << "error info";
        ComPtr<IDispatch> dispatch = DispatchOf(control.Get());
        EXPECT_EQ(Property(dispatch.Get(), kDispidVoie), row.voie);
        EXPECT_EQ(Property(dispatch.Get(), kDispidBackColor), L"I4:" + std::to_wstring(row.back_color));
        EXPECT_EQ(Property(dispatch.Get(), kDispidNomGrandeur), std::wstring(L"BSTR:") + row.nom_grandeur);
        EXPECT_EQ(Property(dispatch.Get(), kDispidVersion), L"BSTR:" + Padded(row.version, 20));
        // The bag holds no good Interval, so Interval stays 0 in every row, including the row
        // where -5 was refused.
        EXPECT_EQ(Property(dispatch.Get(), kDispidInterval), L"I4:0");
        EXPECT_EQ(SavedState(control.Get())[0], before[0]) << "extent";
    }
}

// --- Saving into a property bag -------------------------------------------------------------

TEST(PropertyBag, SavesANewControlsKeysInOrderWithTheirTypes) {
    ComPtr<IOleObject> control = CreateControl();
    ComPtr<MemoryBag> bag = MemoryBag::Create();
    // Even with fSaveAllProperties TRUE, only these eight keys are written: voie, Interval,
    // calibre and ValGrandeur are left out at their defaults.
    ASSERT_EQ(BagPersistence(control.Get())->Save(bag.Get(), TRUE, TRUE), S_OK);
    EXPECT_EQ(bag->KeysAndTypes(),
              (std::vector<std::wstring>{L"_ExtentX:I4", L"_ExtentY:I4", L"BackColor:I4", L"NomGrandeur:BSTR",
                                         L"NomUnite:BSTR", L"NomSymbole:BSTR", L"Version:BSTR", L"ROM:BSTR"}));
    // The extent is saved as two I4 keys, 5794 by 2408 for a new control.
    EXPECT_EQ(Saved(*bag.Get(), L"_ExtentX"), L"I4:5794");
    EXPECT_EQ(Saved(*bag.Get(), L"_ExtentY"), L"I4:2408");
    EXPECT_EQ(Saved(*bag.Get(), L"BackColor"), L"I4:" + std::to_wstring(static_cast<LONG>(0x80000005)));
    EXPECT_EQ(Saved(*bag.Get(), L"NomGrandeur"), L"BSTR:" + kSpaces50);
    EXPECT_EQ(Saved(*bag.Get(), L"NomUnite"), L"BSTR:" + kSpaces20);
    EXPECT_EQ(Saved(*bag.Get(), L"NomSymbole"), L"BSTR:" + kSpaces20);
    EXPECT_EQ(Saved(*bag.Get(), L"Version"), L"BSTR:" + Padded(L"7.13", 20));
    // ROM is saved 200 characters wide.
    EXPECT_EQ(Saved(*bag.Get(), L"ROM"), L"BSTR:" + Padded(L"pas d'nydra", 200));
}

TEST(PropertyBag, SavesNumbersThatDifferFromTheirDefaults) {
    ComPtr<IOleObject> control = CreateControl();
    ComPtr<MemoryBag> restored = MemoryBag::Create();
    // Interval arrives as I2 and calibre as I4, yet they are saved as I4 and I2. The saved type is
    // the control's own, not the one the value was restored from.
    restored->Add(L"voie", I4(3)).Add(L"Interval", I2(250)).Add(L"calibre", I4(4)).Add(L"ValGrandeur", R4Bits(0x3FC00000));
    Restore(control.Get(), *restored.Get());
    ComPtr<MemoryBag> bag = MemoryBag::Create();
    ASSERT_EQ(BagPersistence(control.Get())->Save(bag.Get(), TRUE, TRUE), S_OK);
    // voie, Interval, calibre and ValGrandeur now appear, each in its own place in the order, and
    // BackColor is gone.
    EXPECT_EQ(bag->KeysAndTypes(),
              (std::vector<std::wstring>{L"_ExtentX:I4", L"_ExtentY:I4", L"voie:I4", L"Interval:I4", L"calibre:I2", L"NomGrandeur:BSTR", L"NomUnite:BSTR", L"ValGrandeur:R4",
                                         L"NomSymbole:BSTR", L"Version:BSTR", L"ROM:BSTR"}));
    EXPECT_EQ(Saved(*bag.Get(), L"voie"), L"I4:3");
    EXPECT_EQ(Saved(*bag.Get(), L"BackColor"), L"missing") << "restored as its default, 0x00C0E0FF";
    EXPECT_EQ(Saved(*bag.Get(), L"Interval"), L"I4:250");
    EXPECT_EQ(Saved(*bag.Get(), L"calibre"), L"I2:4");
    EXPECT_EQ(Saved(*bag.Get(), L"ValGrandeur"), L"R4:1.5");

    // Assigned through the properties, the timer's interval and the colour are saved as well.
    ComPtr<IDispatch> dispatch = DispatchOf(control.Get());
    // Variant(0L) is a VT_I4 zero, which is Interval's default, so Interval is no longer saved.
    ASSERT_EQ(Let(dispatch.Get(), kDispidInterval, Variant(0L)).hr, S_OK);
    // 0xFF differs from the 0x00C0E0FF default, so BackColor is written again.
    ASSERT_EQ(Let(dispatch.Get(), kDispidBackColor, Variant(0xFFL)).hr, S_OK);
    // A fresh bag is needed: the first one still holds the earlier keys, and Find would answer
    // with those.
    bag = MemoryBag::Create();
    ASSERT_EQ(BagPersistence(control.Get())->Save(bag.Get(), TRUE, TRUE), S_OK);
    EXPECT_EQ(Saved(*bag.Get(), L"Interval"), L"missing");
    EXPECT_EQ(Saved(*bag.Get(), L"BackColor"), L"I4:255");
}

TEST(PropertyBag, SavingStopsAtAKeyTheContainerRefuses) {
    ComPtr<IOleObject> control = CreateControl();
    ComPtr<MemoryBag> bag = MemoryBag::Create();
    // The bag refuses writes of this key. Save must fail with E_ACCESSDENIED and write nothing
    // after it, while the three keys written before it stay in the bag.
    bag->refuse_key = L"NomGrandeur";
    EXPECT_EQ(BagPersistence(control.Get())->Save(bag.Get(), TRUE, TRUE), E_ACCESSDENIED);
    EXPECT_EQ(bag->KeysAndTypes(), (std::vector<std::wstring>{L"_ExtentX:I4", L"_ExtentY:I4", L"BackColor:I4"}));
}

// --- Streams --------------------------------------------------------------------------------

std::vector<BYTE> StreamBytes(IStream* stream) {
    // Takes the stream's whole size from Stat (STATFLAG_NONAME spares allocating its name),
    // rewinds, and reads every byte. The stream is left positioned at its end.
    STATSTG stat{};
    EXPECT_EQ(stream->Stat(&stat, STATFLAG_NONAME), S_OK);
    std::vector<BYTE> bytes(static_cast<size_t>(stat.cbSize.QuadPart));
    const LARGE_INTEGER start = {};
    EXPECT_EQ(stream->Seek(start, STREAM_SEEK_SET, nullptr), S_OK);
    ULONG read = 0;
    EXPECT_EQ(stream->Read(bytes.data(), static_cast<ULONG>(bytes.size()), &read), S_OK);
    EXPECT_EQ(read, bytes.size());
    return bytes;
}

// Builds a new memory stream that is freed on release. An empty vector skips Write and gives an
// empty stream, which serves both as a Save target and as the empty-block case.
ComPtr<IStream> StreamOf(const std::vector<BYTE>& bytes) {
    ComPtr<IStream> stream;
    EXPECT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, &stream), S_OK);
    ULONG written = 0;
    if (!bytes.empty()) {
        EXPECT_EQ(stream->Write(bytes.data(), static_cast<ULONG>(bytes.size()), &written), S_OK);
    }
    const LARGE_INTEGER start = {};
    // Rewinds so that a Load reads from the first byte rather than from the end, where Write left
    // the position.
    stream->Seek(start, STREAM_SEEK_SET, nullptr);
    return stream;
}

// A control whose settings all differ from a new one's (the texts and ValGrandeur can only be
// restored: assigning them is ignored).
ComPtr<IOleObject> ChangedControl() {
    ComPtr<IOleObject> control = CreateControl();
    ComPtr<MemoryBag> bag = MemoryBag::Create();
    bag->Add(L"_ExtentX", I4(5000)).Add(L"_ExtentY", I4(1000)).Add(L"voie", I4(2)).Add(L"BackColor", I4(0xFF));
    bag->Add(L"calibre", I2(3)).Add(L"NomGrandeur", Text(L"pression")).Add(L"NomUnite", Text(L"hPa"));
    bag->Add(L"NomSymbole", Text(L"p")).Add(L"ValGrandeur", R4Bits(0x40200000)).Add(L"Version", Text(L"8.0"));
    bag->Add(L"ROM", Text(L"ROM \u00E9"));
    Restore(control.Get(), *bag.Get());
    // BackColor is restored as 0xFF and then assigned 0xFF00, so the control has changed since its
    // load and IsDirty answers S_OK.
    EXPECT_EQ(Let(DispatchOf(control.Get()).Get(), kDispidBackColor, Variant(0xFF00L)).hr, S_OK);
    return control;
}

TEST(Stream, SavedSettingsRestoreIntoASecondControl) {
    ComPtr<IOleObject> original = ChangedControl();
    ComPtr<IPersistStreamInit> persist = StreamPersistence(original.Get());
    EXPECT_EQ(persist->IsDirty(), S_OK) << "after property changes";
    ULARGE_INTEGER size_max = {};
    // GetSizeMax must give the exact size of the block written below, not just an upper bound.
    ASSERT_EQ(persist->GetSizeMax(&size_max), S_OK);

    ComPtr<IStream> stream = StreamOf({});
    ASSERT_EQ(persist->Save(stream.Get(), TRUE), S_OK);
    EXPECT_EQ(persist->IsDirty(), S_FALSE) << "saved with clear_dirty";
    const std::vector<BYTE> block = StreamBytes(stream.Get());
    EXPECT_EQ(block.size(), size_max.QuadPart);
    ASSERT_GE(block.size(), 4u);
    // The block begins with the four bytes "NYDX".
    EXPECT_EQ(std::string(block.begin(), block.begin() + 4), "NYDX");

    ComPtr<IOleObject> copy = CreateControl();
    ComPtr<IStream> again = StreamOf(block);
    ASSERT_EQ(StreamPersistence(copy.Get())->Load(again.Get()), S_OK);
    // Every kept setting matches, including the extent and ValGrandeur's bits.
    EXPECT_EQ(SavedState(copy.Get()), SavedState(original.Get()));
    EXPECT_EQ(StreamPersistence(copy.Get())->IsDirty(), S_FALSE);
    ComPtr<IDispatch> dispatch = DispatchOf(copy.Get());
    EXPECT_EQ(Property(dispatch.Get(), kDispidNomGrandeur), L"BSTR:pression");
    ASSERT_EQ(Let(dispatch.Get(), kDispidInterval, Variant(0L)).hr, S_OK);
    EXPECT_EQ(StreamPersistence(copy.Get())->IsDirty(), S_OK) << "after a property change";
}

TEST(Stream, RefusesTruncatedOrCorruptedBlocksAndChangesNothing) {
    ComPtr<IStream> stream = StreamOf({});
    ASSERT_EQ(StreamPersistence(ChangedControl().Get())->Save(stream.Get(), TRUE), S_OK);
    const std::vector<BYTE> block = StreamBytes(stream.Get());
    const size_t n = block.size();
    ASSERT_GT(n, 20u);

    // keep is how many of the n bytes remain. A flip_at at or past keep means no bit is flipped,
    // because the loop's size check skips it.
    struct Damage {
        const char* name;
        size_t keep;      // bytes kept
        size_t flip_at;   // byte whose lowest or highest bit is flipped, n for none
        BYTE mask;
    };
    // Offsets as the rows name them: the magic in bytes 0 to 3, the version at 4, a length with
    // its low byte at 6 and high byte at 9, the entry count at 10, and a checksum in the last
    // byte.
    const Damage damages[] = {
        {"empty", 0, n, 0},
        {"half a header", 5, n, 0},
        {"header only", 10, n, 0},
        {"half the block", n / 2, n, 0},
        {"without the last byte", n - 1, n, 0},
        {"magic", n, 0, 0x01},
        {"version", n, 4, 0x01},
        {"length, low byte", n, 6, 0x01},
        {"length, high byte", n, 9, 0x80},
        {"entry count", n, 10, 0x01},
        {"middle of the payload", n, n / 2, 0x10},
        {"checksum", n, n - 1, 0x80},
    };
    // One control serves every row. Each refusal must leave it unchanged and must not count as its
    // initialisation, otherwise the next row's Load would answer "already initialised" instead.
    ComPtr<IOleObject> control = CreateControl();
    ComPtr<IDispatch> dispatch = DispatchOf(control.Get());
    // This BackColor differs from both a new control and the saved block, so any partial load
    // would show in the state.
    ASSERT_EQ(Let(dispatch.Get(), kDispidBackColor, Variant(0x123456L)).hr, S_OK);
    const std::vector<std::wstring> before = SavedState(control.Get());
    for (const Damage& damage : damages) {
        SCOPED_TRACE(damage.name);
        std::vector<BYTE> broken(block.begin(), block.begin() + damage.keep);
        // For example, "length, high byte" flips bit 0x80 of byte 9. For "without the last byte",
        // flip_at n lies past the n - 1 kept bytes, so nothing is flipped.
        if (damage.flip_at < broken.size()) broken[damage.flip_at] ^= damage.mask;
        ComPtr<IStream> source = StreamOf(broken);
        // Every truncation and every flipped bit gives the same error, and the whole block is
        // refused.
        EXPECT_EQ(StreamPersistence(control.Get())->Load(source.Get()), kInvalidFileFormat);
        EXPECT_FALSE(ErrorDescription().empty()) << "error info";
        EXPECT_EQ(SavedState(control.Get()), before);
    }
}

// --- Compound documents (IPersistStorage) --------------------------------------------------

constexpr HRESULT kAlreadyInitialised = CO_E_ALREADYINITIALIZED;

// A compound file of its own in the temporary folder, deleted when released.
ComPtr<IStorage> NewStorage() {
    ComPtr<IStorage> storage;
    EXPECT_EQ(StgCreateDocfile(nullptr,
                               STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE | STGM_DELETEONRELEASE, 0,
                               &storage),
              S_OK);
    return storage;
}

ComPtr<IPersistStorage> StoragePersistence(IUnknown* control) {
    ComPtr<IPersistStorage> persist;
    EXPECT_EQ(control->QueryInterface(IID_PPV_ARGS(&persist)), S_OK);
    return persist;
}

// A storage as the control would have saved it, with `contents` as its settings stream (none
// when `with_stream` is false).
ComPtr<IStorage> StorageHolding(const std::vector<BYTE>& contents, bool with_stream = true) {
    ComPtr<IStorage> storage = NewStorage();
    // WriteClassStg stamps CLSID_nydra, so OleLoad on this storage creates the control and hands
    // the storage to it.
    EXPECT_EQ(WriteClassStg(storage.Get(), CLSID_nydra), S_OK);
    if (with_stream) {
        ComPtr<IStream> stream;
        EXPECT_EQ(storage->CreateStream(L"Contents", STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, 0,
                                        &stream),
                  S_OK);
        ULONG written = 0;
        // An empty `contents` leaves the stream created but empty, which is the "an empty stream"
        // case, distinct from having no stream at all.
        if (stream && !contents.empty()) {
            EXPECT_EQ(stream->Write(contents.data(), static_cast<ULONG>(contents.size()), &written), S_OK);
        }
    }
    // Committed so that the class and the stream are in the storage before any Load reads it.
    EXPECT_EQ(storage->Commit(STGC_DEFAULT), S_OK);
    return storage;
}

std::vector<BYTE> ContentsOf(IStorage* storage) {
    ComPtr<IStream> stream;
    // Streams inside a storage must be opened with STGM_SHARE_EXCLUSIVE. A missing stream gives an
    // empty vector after the failed EXPECT.
    EXPECT_EQ(storage->OpenStream(L"Contents", nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, &stream), S_OK);
    return stream ? StreamBytes(stream.Get()) : std::vector<BYTE>();
}

// The round trip of a compound document: the control embedded with OleCreate into a new storage,
// changed, saved with OleSave, released, and made again from the storage with OleLoad.
TEST(Storage, OleSaveThenOleLoadGivesTheSameSettings) {
    ComPtr<IStorage> storage = NewStorage();
    ComPtr<IOleObject> control;
    // OLERENDER_NONE asks for no cached presentation. OleCreate initialises the control with this
    // storage.
    ASSERT_EQ(OleCreate(CLSID_nydra, IID_IOleObject, OLERENDER_NONE, nullptr, nullptr, storage.Get(),
                        reinterpret_cast<void**>(control.GetAddressOf())),
              S_OK);
    ComPtr<IPersistStorage> persist = StoragePersistence(control.Get());
    EXPECT_EQ(persist->IsDirty(), S_FALSE) << "a new control";
    ComPtr<IDispatch> dispatch = DispatchOf(control.Get());
    ASSERT_EQ(Let(dispatch.Get(), kDispidBackColor, Variant(0x00336699L)).hr, S_OK);
    ASSERT_EQ(Let(dispatch.Get(), kDispidVoie, Variant(2L)).hr, S_OK);
    ASSERT_EQ(Let(dispatch.Get(), kDispidInterval, Variant(250L)).hr, S_OK);
    SIZEL extent = {6000, 1500};
    // The extent belongs to the saved state too.
    ASSERT_EQ(control->SetExtent(DVASPECT_CONTENT, &extent), S_OK);
    EXPECT_EQ(persist->IsDirty(), S_OK);

    // OleSave writes the class and calls the control's Save with fSameAsLoad TRUE. The protocol
    // then requires SaveCompleted, here with nullptr, since the storage is still the control's
    // own.
    ASSERT_EQ(OleSave(persist.Get(), storage.Get(), TRUE), S_OK);
    EXPECT_EQ(persist->SaveCompleted(nullptr), S_OK);
    EXPECT_EQ(persist->IsDirty(), S_FALSE) << "saved into its own storage";
    // Commit writes the root's changes to the docfile before the control goes away.
    ASSERT_EQ(storage->Commit(STGC_DEFAULT), S_OK);
    const std::vector<std::wstring> saved = SavedState(control.Get());
    // The control is closed without saving and every reference is released. The object OleLoad
    // makes below is therefore a new one, knowing only what the storage holds.
    EXPECT_EQ(control->Close(OLECLOSE_NOSAVE), S_OK);
    persist.Reset();
    dispatch.Reset();
    control.Reset();

    CLSID clsid = CLSID_NULL;
    // The class recorded by OleSave is what OleLoad reads to know what to create.
    EXPECT_EQ(ReadClassStg(storage.Get(), &clsid), S_OK);
    EXPECT_TRUE(IsEqualCLSID(clsid, CLSID_nydra));
    const std::vector<BYTE> contents = ContentsOf(storage.Get());
    ASSERT_GE(contents.size(), 4u);
    EXPECT_EQ(std::string(contents.begin(), contents.begin() + 4), "NYDX") << "the stream's own block";
    ComPtr<IOleObject> loaded;
    ASSERT_EQ(OleLoad(storage.Get(), IID_IOleObject, nullptr, reinterpret_cast<void**>(loaded.GetAddressOf())), S_OK);
    EXPECT_EQ(SavedState(loaded.Get()), saved);
    // Interval is checked on its own because SavedState does not cover it.
    EXPECT_EQ(Property(DispatchOf(loaded.Get()).Get(), kDispidInterval), L"I4:250");
    EXPECT_EQ(StoragePersistence(loaded.Get())->IsDirty(), S_FALSE);
    EXPECT_EQ(loaded->Close(OLECLOSE_NOSAVE), S_OK);
}

TEST(Storage, RefusesDamagedStoragesWholeAndChangesNothing) {
    ComPtr<IStorage> good = NewStorage();
    // ChangedControl was restored from a bag, not a storage, so its Save goes with fSameAsLoad
    // FALSE into this unrelated storage. Each damaged case starts from the sound block taken here.
    ASSERT_EQ(StoragePersistence(ChangedControl().Get())->Save(good.Get(), FALSE), S_OK);
    const std::vector<BYTE> block = ContentsOf(good.Get());
    const size_t n = block.size();
    ASSERT_GT(n, 20u);
    // Each row stores one damaged form of the block: no stream, an empty stream, three bytes
    // missing, one byte too many, bit 0x04 of the middle byte flipped, or byte 4 set to 2.
    const struct {
        const char* name;
        std::vector<BYTE> contents;
        bool with_stream;
    } damages[] = {
        {"no settings stream", {}, false},
        {"an empty stream", {}, true},
        {"a truncated block", std::vector<BYTE>(block.begin(), block.begin() + n - 3), true},
        {"a byte after the block", [&] { auto b = block; b.push_back(0); return b; }(), true},
        {"a flipped bit in the payload", [&] { auto b = block; b[n / 2] ^= 0x04; return b; }(), true},
        {"another format version", [&] { auto b = block; b[4] = 2; return b; }(), true},
    };
    for (const auto& damage : damages) {
        SCOPED_TRACE(damage.name);
        ComPtr<IStorage> storage = StorageHolding(damage.contents, damage.with_stream);
        // A new control per row, because the sound Load further down initialises it.
        ComPtr<IOleObject> control = CreateControl();
        ASSERT_EQ(Let(DispatchOf(control.Get()).Get(), kDispidBackColor, Variant(0x123456L)).hr, S_OK);
        const std::vector<std::wstring> before = SavedState(control.Get());
        // Clears the thread's error object, so the description checked below must come from this
        // Load.
        SetErrorInfo(0, nullptr);
        EXPECT_EQ(StoragePersistence(control.Get())->Load(storage.Get()), kInvalidFileFormat);
        EXPECT_FALSE(ErrorDescription().empty()) << "error info";
        EXPECT_EQ(SavedState(control.Get()), before);
        // Nothing was loaded: the control still takes a sound storage.
        EXPECT_EQ(StoragePersistence(control.Get())->Load(StorageHolding(block).Get()), S_OK);

        ComPtr<IOleObject> through_ole;
        // OleLoad makes a control of the stamped class, passes on its refusal, and hands back no
        // object.
        EXPECT_EQ(OleLoad(storage.Get(), IID_IOleObject, nullptr, reinterpret_cast<void**>(through_ole.GetAddressOf())),
                  kInvalidFileFormat);
        EXPECT_EQ(through_ole, nullptr);
    }
}

// The storage protocol: no writing between Save and SaveCompleted, nothing held while hands off,
// a new storage required to leave the hands-off state.
TEST(Storage, KeepsTheStorageProtocol) {
    ComPtr<IOleObject> control = CreateControl();
    ComPtr<IPersistStorage> persist = StoragePersistence(control.Get());
    ComPtr<IStorage> own = NewStorage(), other = NewStorage(), third = NewStorage();
    // Before InitNew or Load the control has no storage, so both SaveCompleted and HandsOffStorage
    // are out of order.
    EXPECT_EQ(persist->SaveCompleted(nullptr), E_UNEXPECTED) << "no save to complete";
    EXPECT_EQ(persist->HandsOffStorage(), E_UNEXPECTED) << "no storage yet";
    ASSERT_EQ(persist->InitNew(own.Get()), S_OK);
    // Once initialised with `own`, the control accepts neither another InitNew nor a Load.
    EXPECT_EQ(persist->InitNew(other.Get()), kAlreadyInitialised);
    EXPECT_EQ(persist->Load(other.Get()), kAlreadyInitialised);

    EXPECT_EQ(persist->Save(own.Get(), TRUE), S_OK);
    EXPECT_EQ(persist->Save(own.Get(), TRUE), E_UNEXPECTED) << "no scribbling before SaveCompleted";
    EXPECT_EQ(persist->HandsOffStorage(), S_OK);
    // In the hands-off state SaveCompleted must name the storage to continue with; given `other`,
    // the control takes that storage as its own.
    EXPECT_EQ(persist->SaveCompleted(nullptr), E_INVALIDARG) << "hands off: a storage is needed";
    EXPECT_EQ(persist->SaveCompleted(other.Get()), S_OK);

    EXPECT_EQ(persist->HandsOffStorage(), S_OK);
    // After the second HandsOffStorage the control holds no storage, so a Save with fSameAsLoad
    // TRUE has nothing to write into.
    EXPECT_EQ(persist->Save(own.Get(), TRUE), E_UNEXPECTED) << "hands off: no storage of its own";
    ASSERT_EQ(Let(DispatchOf(control.Get()).Get(), kDispidInterval, Variant(0L)).hr, S_OK);
    EXPECT_EQ(persist->IsDirty(), S_OK);
    EXPECT_EQ(persist->Save(third.Get(), FALSE), S_OK) << "save as, while hands off";
    EXPECT_EQ(persist->IsDirty(), S_OK) << "not saved into its own storage yet";
    // Only SaveCompleted with `third` makes that storage the control's own and clears the dirty
    // flag.
    EXPECT_EQ(persist->SaveCompleted(third.Get()), S_OK);
    EXPECT_EQ(persist->IsDirty(), S_FALSE) << "the new storage holds the settings";
    // Only sizes are compared: `own` holds the first save, and `third` holds the save made after
    // Interval was assigned.
    EXPECT_EQ(ContentsOf(third.Get()).size(), ContentsOf(own.Get()).size());
}

// Whichever interface the container uses, it initialises a control once; a second InitNew or
// Load is refused and changes nothing.
TEST(Persistence, AContainerInitialisesAControlOnce) {
    // One block saved from ChangedControl feeds every stream and storage load below.
    std::vector<BYTE> block;
    {
        ComPtr<IStream> stream = StreamOf({});
        ASSERT_EQ(StreamPersistence(ChangedControl().Get())->Save(stream.Get(), TRUE), S_OK);
        block = StreamBytes(stream.Get());
    }
    using Step = HRESULT (*)(IUnknown*, const std::vector<BYTE>&);
    const Step stream_init = [](IUnknown* c, const std::vector<BYTE>&) { return StreamPersistence(c)->InitNew(); };
    const Step stream_load = [](IUnknown* c, const std::vector<BYTE>& b) {
        // The temporary stream lives until the end of the full expression, which is after Load
        // returns.
        return StreamPersistence(c)->Load(StreamOf(b).Get());
    };
    const Step bag_load = [](IUnknown* c, const std::vector<BYTE>&) {
        // Loading an empty bag still counts as the control's initialisation.
        return BagPersistence(c)->Load(MemoryBag::Create().Get(), nullptr);
    };
    const Step storage_init = [](IUnknown* c, const std::vector<BYTE>&) {
        return StoragePersistence(c)->InitNew(NewStorage().Get());
    };
    const Step storage_load = [](IUnknown* c, const std::vector<BYTE>& b) {
        // Storage steps use a storage stamped with the class and holding the block, as a saved
        // control's storage would be.
        return StoragePersistence(c)->Load(StorageHolding(b).Get());
    };
    const struct {
        const char* name;
        Step first, second;
    } rows[] = {
        {"InitNew after Load (streams)", stream_load, stream_init},
        {"a second Load (streams)", stream_load, stream_load},
        {"a property bag after a stream", stream_load, bag_load},
        {"InitNew after InitNew", stream_init, stream_init},
        {"a stream after a storage", storage_load, stream_load},
        {"a storage's InitNew after a stream's InitNew", stream_init, storage_init},
        {"a storage after a property bag", bag_load, storage_load},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ComPtr<IOleObject> control = CreateControl();
        // The first step must succeed on the fresh control; it is the initialisation.
        ASSERT_EQ(row.first(control.Get(), block), S_OK);
        // A change made after the first step, so a second step that reset or reloaded anything
        // would show in the state.
        ASSERT_EQ(Let(DispatchOf(control.Get()).Get(), kDispidBackColor, Variant(0x654321L)).hr, S_OK);
        const std::vector<std::wstring> before = SavedState(control.Get());
        // Every pairing gets CO_E_ALREADYINITIALIZED, whichever interfaces the two steps use.
        EXPECT_EQ(row.second(control.Get(), block), kAlreadyInitialised);
        EXPECT_EQ(SavedState(control.Get()), before);
    }
}

}  // namespace
}  // namespace nydra_test
