// Resource identifiers of the control's property page (nydraX1.rc and property_page.cpp).
#pragma once

#define IDD_NYDRA_PAGE 200
#define IDC_PAGE_VOIE 201
#define IDC_PAGE_CALIBRE 202
#define IDC_PAGE_INTERVAL 203
#define IDC_PAGE_MESSAGE 204
