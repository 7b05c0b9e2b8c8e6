// The members of the type library ZAVOVO as plain data: the entries of _nydra (methods, then
// properties), the events of __nydra and the constants of the enumerations voiesKRT and Vcalibre,
// with their dispatch identifiers, parameters, types and help strings.
//
// Portable C++ with no Windows header, so that both of its readers use the one table:
// make_typelib writes ZAVOVO.tlb from it (under Wine), and write_member_tables writes the
// reference's tables of members from it (natively), so the documentation cannot drift from the
// library.
#pragma once

#include <cstdint>

namespace zavovo_table {

// The types of parameters and results, as the library writes them.
enum class Type { None, Int16, Int32, Float32, Text, Variant, Color, Voie, Calibre };

struct Param {
    const wchar_t* name;
    Type type;
    bool byRef;  // [in, out] through a pointer; otherwise [in] by value
};

struct Method {
    const wchar_t* name;
    int32_t id;
    int paramCount;
    Param params[3];
    Type result;  // Type::None: no [out, retval] parameter
    const wchar_t* help;
};

struct Property {
    const wchar_t* name;
    int32_t id;
    Type type;
    const wchar_t* help;
};

struct EnumConstant {
    const wchar_t* name;
    int32_t value;
};

// _nydra: the methods, then the properties, each property as its get then its let entry.
inline constexpr Method kMethods[] = {
    {L"UserControl_Resize", 0x6003001B, 0, {}, Type::None, nullptr},
    {L"LireEA", 0x6003001E, 1, {{L"voie", Type::Voie, false}}, Type::Int32, nullptr},
    {L"LireEB", 0x6003001F, 1, {{L"voie", Type::Int16, false}}, Type::Int32, nullptr},
    {L"LireEBloc", 0x60030020, 0, {}, Type::Int32, nullptr},
    {L"LireEF", 0x60030021, 1, {{L"voie", Type::Int16, false}}, Type::Int32, nullptr},
    {L"SB", 0x60030022, 2, {{L"voie", Type::Int16, false}, {L"valeur", Type::Int16, false}}, Type::Int16,
     L"Active la Sortie Binaire désignée par voie et la place à valeur (0..1)"},
    {L"SBloc", 0x60030023, 1, {{L"valeur", Type::Int32, false}}, Type::Int16, nullptr},
    {L"SA", 0x60030024, 2, {{L"voie", Type::Int16, false}, {L"valeur", Type::Int16, false}}, Type::Int16,
     L"Active la sortie Analogique désignée par voie et la place à valeur(0..255)"},
    {L"emettre", 0x60030025, 2, {{L"ch", Type::Text, true}, {L"n", Type::Int32, true}}, Type::Int32,
     L"Pour envoyer une commande à nydra (penser à ajouter un retour chariot si besoin)"},
    {L"recevoir", 0x60030026, 2, {{L"ch", Type::Text, true}, {L"n", Type::Int32, true}}, Type::Int32,
     L"Lire la réponse d'nydra"},
    {L"ChangeCalibreKRV", 0x60030027, 2, {{L"New_calibre", Type::Calibre, false}, {L"voie", Type::Voie, false}},
     Type::None, nullptr},
    {L"Monopoliser", 0x60030028, 0, {}, Type::Int16, nullptr},
    {L"Liberer", 0x60030029, 0, {}, Type::Int32, nullptr},
};

inline constexpr Property kProperties[] = {
    {L"voie", 0x6803000E, Type::Voie, L"nom de la voie d'nydra qui est utilisée"},
    {L"valeur", 0x6803000D, Type::Variant, L"resultat de la lecture d'une entrée"},
    {L"CalMin", 0x6803000C, Type::Float32, nullptr},
    {L"CalMax", 0x6803000B, Type::Float32, nullptr},
    {L"BackColor", 0x6803000A, Type::Color, nullptr},
    {L"Interval", 0x68030009, Type::Int32,
     L"Fixe l'intervalle de temps en ms séparant 2 mesures sur l'entrée choisie par voie"},
    {L"typeNydra", 0x68030008, Type::Int32, L"type d'nydra présent : 1 KRT, 2  Selvan et 3 KRV, 4 selvan 2,  5 KRT 2"},
    {L"version", 0x68030007, Type::Text, nullptr},
    {L"ROM", 0x68030006, Type::Text, nullptr},
    {L"calibre", 0x68030005, Type::Calibre,
     L"Choisir le calibre dans le cas d'nydra KRV;\r\ninutilisable avec les autres Nydra"},
    {L"NomGrandeur", 0x68030004, Type::Text, L"Nom de la grandeur mesurée surl 'entrée désignée."},
    {L"NomSymbole", 0x68030003, Type::Text, nullptr},
    {L"NomUnite", 0x68030002, Type::Text, L"Unité de la grandeur mesurée sur l'entrée désignée."},
    {L"valgrandeur", 0x68030001, Type::Float32, L"Valeur de la grandeur mesurée par la sonde"},
    {L"Temps", 0x68030000, Type::Int32, L"Temps absolu (en ms) correspondant à l'instant de la mesure"},
};

// __nydra
inline constexpr Method kEvents[] = {
    {L"TimerNydra", 1, 3,
     {{L"valeur", Type::Int32, true}, {L"valgrandeur", Type::Float32, true}, {L"tps", Type::Int32, true}},
     Type::None, nullptr},
    {L"DblClick", 2, 0, {}, Type::None,
     L"Survient lorsque l'utilisateur enfonce puis relâche un bouton de la souris puis l'enfonce et le "
     L"relâche de nouveau sur un objet."},
};

// The help string of every constant is its own name.
inline constexpr EnumConstant kVoies[] = {
    {L"EA0", 0},    {L"EA1", 1},    {L"EA2", 2},    {L"EA3", 3},    {L"EA4", 4},   {L"EA5", 5},
    {L"EA6", 6},    {L"EA7", 7},    {L"EA8", 8},    {L"EA9", 9},    {L"EA10", 10}, {L"EA11", 11},
    {L"EAD0", 12},  {L"EAD1", 13},  {L"EAD2", 14},  {L"EAD3", 15},  {L"EB", 16},   {L"EF0", 17},
    {L"EF1", 18},   {L"EF2", 19},   {L"EF3", 20},
};

inline constexpr EnumConstant kCalibres[] = {
    {L"c10v", 0}, {L"c5v", 1}, {L"c2V", 2}, {L"c1V", 3}, {L"c500mV", 4}, {L"c200mV", 5}, {L"c100mV", 6},
};

}  // namespace zavovo_table
