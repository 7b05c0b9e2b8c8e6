// The identifiers of the ZAVOVO library and its types. Chosen once; hosts that saved a reference
// to the control find it again only through these values, so they never change.
#pragma once

// Type library ZAVOVO
#define NYDRA_LIBID_TEXT "{FEF218DB-FEA8-4D0B-93C0-75CE13A89A6F}"
// Class nydra (ProgID ZAVOVO.nydra)
#define NYDRA_CLSID_TEXT "{80CD4037-EE52-436C-A433-F90EF60C53BB}"
// Dual interface _nydra
#define NYDRA_IID_NYDRA_TEXT "{D79EFDE2-CF27-4363-9573-985918D89ED1}"
// Event dispinterface __nydra
#define NYDRA_DIID_EVENTS_TEXT "{AB82BFA1-F7BA-4B6E-B510-E2D1A4F6CA34}"
// Enumeration voiesKRT
#define NYDRA_GUID_VOIESKRT_TEXT "{DDB57697-F315-455D-B81C-DA2C505E0CA6}"
// Enumeration Vcalibre
#define NYDRA_GUID_VCALIBRE_TEXT "{106AB988-3785-4F56-BD4B-D8568CC61178}"
// The control's own property page (channel, range, interval)
#define NYDRA_CLSID_PAGE_TEXT "{A89FBEC6-B2CA-401C-AAEF-0B16206F141B}"

// The library's description, as written into ZAVOVO.tlb and registered with it.
#define NYDRA_LIBRARY_DESCRIPTION_TEXT "les Zavovo en ligne Version 7.15"
