// The pictures of the common resource library: toolbar faces (20 by 20),
// mode-button pictures, the 3D viewer's buttons (25 by 25), the corner
// options (30 by 30), the cursors with their hot spots and the dialog
// icons. All are drawn at run time (resources/pictures).
#include <iterator>

#include "resources/kelvane/tables/kelvane_tables.h"
#include "resources/pictures/pictures.h"

namespace korv::kelvane {
namespace {

using pictures::FaceState;

// One row of what a button face needs beyond its size: the text on it and the look of the button.
// The size is left out on purpose of the row's use, since PaintFaceAt receives width and height
// from its caller; the same kind of row therefore serves the 20, 25 and 30 pixel pictures alike.
struct FaceSpec {
  // Points at a string literal, so it stays valid for the life of the program and nobody frees it.
  // It is not a key: "FIL" stands in both the PFILLET and the RFILL rows, and "CR" in both CCIRCLE
  // and CRELIEF, so a picture can't be looked up by its label.
  const char* label;
  // Chosen per row, never worked out from the resource name. SAVE1, SAVE2 and SAVE3 share the
  // label "S" and differ in this field alone: up, down and unavailable. Two rows with the same
  // label, state and size hand the painter identical input, as PFILLET1 and RFILL1 do.
  FaceState state;
};

// The position of a row is its identity: row n is painted by PaintFaceAt<n>, which kBitmaps names
// by number, so both tables must keep the same order. The trailing names are comments and the
// compiler does not compare them. A row inserted before SAVE3, which is row 6, would give its face
// to SAVE3, and PRINT1 at row 7 would then show the unavailable "S". New rows belong at the end,
// after row 178. The states do not always follow in pairs: LINEINF1 and LINESEG1 come before
// LINEINF2 and LINESEG2, and ORTHO3 is an up face, not an unavailable one.
const FaceSpec kFaceSpecs[] = {
    {"N", FaceState::kUp},  // NEW1
    {"N", FaceState::kDown},  // NEW2
    {"O", FaceState::kUp},  // OPEN1
    {"O", FaceState::kDown},  // OPEN2
    {"S", FaceState::kUp},  // SAVE1
    {"S", FaceState::kDown},  // SAVE2
    {"S", FaceState::kUnavailable},  // SAVE3
    {"P", FaceState::kUp},  // PRINT1
    {"P", FaceState::kDown},  // PRINT2
    {"P", FaceState::kUnavailable},  // PRINT3
    {"SEL", FaceState::kUp},  // SELECT1
    {"SEL", FaceState::kDown},  // SELECT2
    {"ALL", FaceState::kUp},  // ACTALL1
    {"ALL", FaceState::kDown},  // ACTALL2
    {".", FaceState::kUp},  // POINT1
    {".", FaceState::kDown},  // POINT2
    {"P-P", FaceState::kUp},  // PTOP1
    {"P-P", FaceState::kDown},  // PTOP2
    {"-", FaceState::kUp},  // HLINE1
    {"-", FaceState::kDown},  // HLINE2
    {"|", FaceState::kUp},  // VLINE1
    {"|", FaceState::kDown},  // VLINE2
    {"//", FaceState::kUp},  // PLINE1
    {"//", FaceState::kDown},  // PLINE2
    {"P<", FaceState::kUp},  // PTOANG1
    {"P<", FaceState::kDown},  // PTOANG2
    {"C<", FaceState::kUp},  // CIRCLEANG1
    {"C<", FaceState::kDown},  // CIRCLEANG2
    {"CR", FaceState::kUp},  // CCIRCLE1
    {"CR", FaceState::kDown},  // CCIRCLE2
    {"3P", FaceState::kUp},  // PCIRCLE1
    {"3P", FaceState::kDown},  // PCIRCLE2
    {"REC", FaceState::kUp},  // LRECT1
    {"REC", FaceState::kDown},  // LRECT2
    {"C+R", FaceState::kUp},  // CENTRERADIUS1
    {"C+R", FaceState::kDown},  // CENTRERADIUS2
    {"TTR", FaceState::kUp},  // TTRADIUS1
    {"TTR", FaceState::kDown},  // TTRADIUS2
    {"PF", FaceState::kUp},  // PFNEW1
    {"PF", FaceState::kDown},  // PFNEW2
    {"PFC", FaceState::kUp},  // PFCLOSE1
    {"PFC", FaceState::kDown},  // PFCLOSE2
    {"PFC", FaceState::kUnavailable},  // PFCLOSE3
    {"FIL", FaceState::kUp},  // PFILLET1
    {"FIL", FaceState::kDown},  // PFILLET2
    {"FIL", FaceState::kUnavailable},  // PFILLET3
    {"CH", FaceState::kUp},  // PCHAMFER1
    {"CH", FaceState::kDown},  // PCHAMFER2
    {"CH", FaceState::kUnavailable},  // PCHAMFER3
    {"CMP", FaceState::kUp},  // CNEW1
    {"CMP", FaceState::kDown},  // CNEW2
    {"CMP", FaceState::kUnavailable},  // CNEW3
    {"MAJ", FaceState::kUp},  // CMAJOR1
    {"MAJ", FaceState::kDown},  // CMAJOR2
    {"MAJ", FaceState::kUnavailable},  // CMAJOR3
    {"MIN", FaceState::kUp},  // CMINOR1
    {"MIN", FaceState::kDown},  // CMINOR2
    {"MIN", FaceState::kUnavailable},  // CMINOR3
    {"DL", FaceState::kUp},  // DIMLINE1
    {"DL", FaceState::kDown},  // DIMLINE2
    {"DL", FaceState::kUnavailable},  // DIMLINE3
    {"DR", FaceState::kUp},  // DRADIUS1
    {"DR", FaceState::kDown},  // DRADIUS2
    {"DR", FaceState::kUnavailable},  // DRADIUS3
    {"DD", FaceState::kUp},  // DDIA1
    {"DD", FaceState::kDown},  // DDIA2
    {"DD", FaceState::kUnavailable},  // DDIA3
    {"DA", FaceState::kUp},  // DIMANG1
    {"DA", FaceState::kDown},  // DIMANG2
    {"DA", FaceState::kUnavailable},  // DIMANG3
    {"PL", FaceState::kUp},  // PLATESIZE1
    {"PL", FaceState::kDown},  // PLATESIZE2
    {"TR", FaceState::kUp},  // TRANSFORM1
    {"TR", FaceState::kDown},  // TRANSFORM2
    {"PP", FaceState::kUp},  // POSTP1
    {"PP", FaceState::kDown},  // POSTP2
    {"+C", FaceState::kUp},  // ADDCMP1
    {"+C", FaceState::kDown},  // ADDCMP2
    {"+G", FaceState::kUp},  // ADDGRP1
    {"+G", FaceState::kDown},  // ADDGRP2
    {"?", FaceState::kUp},  // QENTITY1
    {"?", FaceState::kDown},  // QENTITY2
    {"FIL", FaceState::kUp},  // RFILL1
    {"FIL", FaceState::kDown},  // RFILL2
    {"FIL", FaceState::kUnavailable},  // RFILL3
    {"PAT", FaceState::kUp},  // RPATTERN1
    {"PAT", FaceState::kDown},  // RPATTERN2
    {"T", FaceState::kUp},  // ADDTEXT1
    {"T", FaceState::kDown},  // ADDTEXT2
    {"NAM", FaceState::kUp},  // ADDNAME1
    {"NAM", FaceState::kDown},  // ADDNAME2
    {"HS", FaceState::kUp},  // HEADSPACING1
    {"HS", FaceState::kDown},  // HEADSPACING2
    {"ENS", FaceState::kUp},  // CENSLAVE1
    {"ENS", FaceState::kDown},  // CENSLAVE2
    {"ENS", FaceState::kUnavailable},  // CENSLAVE3
    {"FRE", FaceState::kUp},  // CFREE1
    {"FRE", FaceState::kDown},  // CFREE2
    {"FRE", FaceState::kUnavailable},  // CFREE3
    {"ARC", FaceState::kUp},  // CARCHIVE1
    {"ARC", FaceState::kDown},  // CARCHIVE2
    {"ARC", FaceState::kUnavailable},  // CARCHIVE3
    {"UNA", FaceState::kUp},  // CUNARCHIVE1
    {"UNA", FaceState::kDown},  // CUNARCHIVE2
    {"UNA", FaceState::kUnavailable},  // CUNARCHIVE3
    {"STP", FaceState::kUp},  // CADDSTOP1
    {"STP", FaceState::kDown},  // CADDSTOP2
    {"STA", FaceState::kUp},  // CADDSTART1
    {"STA", FaceState::kDown},  // CADDSTART2
    {"STA", FaceState::kUnavailable},  // CADDSTART3
    {"AN", FaceState::kUp},  // CANALYSIS1
    {"AN", FaceState::kDown},  // CANALYSIS2
    {"ORD", FaceState::kUp},  // PREORDER1
    {"ORD", FaceState::kDown},  // PREORDER2
    {"LI", FaceState::kUp},  // PLEADIN1
    {"LI", FaceState::kDown},  // PLEADIN2
    {"DIR", FaceState::kUp},  // PDIR1
    {"DIR", FaceState::kDown},  // PDIR2
    {"RAP", FaceState::kUp},  // PRAPID1
    {"RAP", FaceState::kDown},  // PRAPID2
    {"RAP", FaceState::kUnavailable},  // PRAPID3
    {"ICM", FaceState::kUp},  // PEDITICM1
    {"ICM", FaceState::kDown},  // PEDITICM2
    {"ICM", FaceState::kUnavailable},  // PEDITICM3
    {"ON", FaceState::kUp},  // ONEST1
    {"ON", FaceState::kDown},  // ONEST2
    {"OC", FaceState::kUp},  // OCOMP1
    {"OC", FaceState::kDown},  // OCOMP2
    {"OD", FaceState::kUp},  // ODISPLAY1
    {"OD", FaceState::kDown},  // ODISPLAY2
    {"INF", FaceState::kUp},  // LINEINF1
    {"SEG", FaceState::kUp},  // LINESEG1
    {"INF", FaceState::kDown},  // LINEINF2
    {"SEG", FaceState::kDown},  // LINESEG2
    {"CIR", FaceState::kUp},  // CIRCLE1
    {"ARC", FaceState::kUp},  // ARC1
    {"CIR", FaceState::kDown},  // CIRCLE2
    {"ARC", FaceState::kDown},  // ARC2
    {"O0", FaceState::kUp},  // ORTHO1
    {"O0", FaceState::kDown},  // ORTHO2
    {"O1", FaceState::kUp},  // ORTHO3
    {"O1", FaceState::kDown},  // ORTHO4
    {"O2", FaceState::kUp},  // ORTHO5
    {"O2", FaceState::kDown},  // ORTHO6
    {"O3", FaceState::kUp},  // ORTHO7
    {"O3", FaceState::kDown},  // ORTHO8
    {"<", FaceState::kUp},  // VLEFT3DU
    {"<", FaceState::kDown},  // VLEFT3DD
    {">", FaceState::kUp},  // VRIGHT3DU
    {">", FaceState::kDown},  // VRIGHT3DD
    {"^", FaceState::kUp},  // VUP3DU
    {"^", FaceState::kDown},  // VUP3DD
    {"v", FaceState::kUp},  // VDOWN3DU
    {"v", FaceState::kDown},  // VDOWN3DD
    {"/", FaceState::kUp},  // VDIA3DU
    {"/", FaceState::kDown},  // VDIA3DD
    {"//", FaceState::kUp},  // VDIA23DU
    {"//", FaceState::kDown},  // VDIA23DD
    {"R", FaceState::kUp},  // VRESETU
    {"R", FaceState::kDown},  // VRESETD
    {"+", FaceState::kUp},  // VZOOMINU
    {"+", FaceState::kDown},  // VZOOMIND
    {"-", FaceState::kUp},  // VZOOMOUTU
    {"-", FaceState::kDown},  // VZOOMOUTD
    {"F", FaceState::kUp},  // FCORNER1
    {"F", FaceState::kDown},  // FCORNER2
    {"F", FaceState::kUnavailable},  // FCORNER3
    {"CR", FaceState::kUp},  // CRELIEF1
    {"CR", FaceState::kDown},  // CRELIEF2
    {"CR", FaceState::kUnavailable},  // CRELIEF3
    {"RC", FaceState::kUp},  // RCORNER1
    {"RC", FaceState::kDown},  // RCORNER2
    {"RC", FaceState::kUnavailable},  // RCORNER3
    {"CH", FaceState::kUp},  // CHCORNER1
    {"CH", FaceState::kDown},  // CHCORNER2
    {"CH", FaceState::kUnavailable},  // CHCORNER3
    {"CHT", FaceState::kUp},  // CHTCORNER1
    {"CHT", FaceState::kDown},  // CHTCORNER2
    {"CHT", FaceState::kUnavailable},  // CHTCORNER3
};

template <int I>
void PaintFaceAt(std::uint32_t* pixels, int width, int height) {
  // Label and state are read from the same row, so they can't drift apart. The size is passed on
  // as received: the 25 by 25 of VLEFT3DU and the 30 by 30 of FCORNER1 come from their kBitmaps
  // rows, not from here. Neither the resource name nor the last column of that table reaches the
  // painter, so changing those does not alter what is drawn.
  pictures::PaintFace(pixels, width, height, kFaceSpecs[I].label, kFaceSpecs[I].state);
}

// Every bitmap is a 16-colour picture, as the toolbar code expects.
const BitmapResource kBitmaps[] = {
    {{"NEW1", 0}, {20, 20, nullptr, nullptr, 0, PaintFaceAt<0>}, 4},
    {{"NEW2", 0}, {20, 20, nullptr, nullptr, 0, PaintFaceAt<1>}, 4},
    {{"OPEN1", 0}, {20, 20, nullptr, nullptr, 0, PaintFaceAt<2>}, 4},
    {{"OPEN2", 0}, {20, 20, nullptr, nullptr, 0, PaintFaceAt<3>}, 4},
    {{"SAVE1", 0}, {20, 20, nullptr, nullptr, 0, PaintFaceAt<4>}, 4},
    {{"SAVE2", 0}, {20, 20, nullptr, nullptr, 0, PaintFaceAt<5>}, 4},
    {{"SAVE3", 0}, {20, 20, nullptr, nullptr, 0, PaintFaceAt<6>}, 4},
    {{"PRINT1", 0}, {20, 20, nullptr, nullptr, 0, PaintFaceAt<7>}, 4},
    {{"PRINT2", 0}, {20, 20, nullptr, nullptr, 0, PaintFaceAt<8>}, 4},
    {{"PRINT3", 0}, {20, 20, nullptr, nullptr, 0, PaintFaceAt<9>}, 4},
    {{"SELECT1", 0}, {20, 20, nullptr, nullptr, 0, PaintFaceAt<10>}, 4},
    {{"SELECT2", 0}, {20, 20, nullptr, nullptr, 0, PaintFaceAt<11>}, 4},
    {{"ACTALL1", 0}, {20, 20, nullptr, nullptr, 0, PaintFaceAt<12>}, 4},
    {{"ACTALL2", 0}, {20, 20, nullptr, nullptr, 0, PaintFaceAt<13>}, 4},
    {{"POINT1", 0}, {20, 20, nullptr, nullptr, 0, PaintFaceAt<14>}, 4},
    {{"POINT2", 0}, {20, 20, nullptr, nullptr, 0, PaintFaceAt<15>}, 4},
    {{"PTOP1", 0}, {20, 20, nullptr, nullptr, 0, PaintFaceAt<16>}, 4},
    {{"PTOP2", 0}, {20, 20, nullptr, nullptr, 0, PaintFaceAt<17>}, 4},
    {{"HLINE1", 0}, {20, 20, nullptr, nullptr, 0, PaintFaceAt<18>}, 4},
    {{"HLINE2", 0}, {20, 20, nullptr, nullptr, 0, PaintFaceAt<19>}, 4},
    {{"VLINE1", 0}, {20, 20, nullptr, nullptr, 0, PaintFaceAt<20>}, 4},
    {{"VLINE2", 0}, {20, 20, nullptr, nullptr, 0, PaintFaceAt<21>}, 4},
    {{"PLINE1", 0}, {20, 20, nullptr, nullptr, 0, PaintFaceAt<22>}, 4},
    {{"PLINE2", 0}, {20, 20, nullptr, nullptr, 0, PaintFaceAt<23>}, 4},
    {{"PTOANG1", 0}, {20, 20, nullptr, nullptr, 0, PaintFaceAt<24>}, 4},
    {{"PTOANG2", 0}, {20, 20, nullptr, nullptr, 0, PaintFaceAt<25>}, 4},
    {{"CIRCLEANG1", 0}, {20, 20, nullptr, nullptr, 0, PaintFaceAt<26>}, 4},
    {{"CIRCLEANG2", 0}, {20, 20, nullptr, nullptr, 0, PaintFaceAt<27>}, 4},
    {{"CCIRCLE1", 0}, {20, 20, nullptr, nullptr, 0, PaintFaceAt<28>}, 4},
    {{"CCIRCLE2", 0}, {20, 20, nullptr, nullptr, 0, PaintFaceAt<29>}, 4},
    {{"PCIRCLE1", 0}, {20, 20, nullptr, nullptr, 0, PaintFaceAt<30>}, 4},
    {{"PCIRCLE2", 0}, {20, 20, nullptr, nullptr, 0, PaintFaceAt<31>}, 4},
    {{"LRECT1", 0}, {20, 20, nullptr, nullptr, 0, PaintFaceAt<32>}, 4},
    {{"LRECT2", 0}, {20, 20, nullptr, nullptr, 0, PaintFaceAt<33>}, 4},
    {{"CENTRERADIUS1", 0}, {20, 20, nullptr, nullptr, 0, PaintFaceAt<34>}, 4},
    {{"CENTRERADIUS2", 0}, {20, 20, nullptr, nullptr, 0, PaintFaceAt<35>}, 4},
    {{"TTRADIUS1", 0}, {20, 20, nullptr, nullptr, 0, PaintFaceAt<36>}, 4},
    {{"TTRADIUS2", 0}, {20, 20, nullptr, nullptr, 0, PaintFaceAt<37>}, 4},
    {{"PFNEW1", 0}, {20, 20, nullptr, nullptr, 0, PaintFaceAt<38>}, 4},
    {{"PFNEW2", 0}, {20, 20, nullptr, nullptr, 0, PaintFaceAt<39>}, 4},
    {{"PFCLOSE1", 0}, {20, 20, nullptr, nullptr, 0, PaintFaceAt<40>}, 4},
    {{"PFCLOSE2", 0}, {20, 20, nullptr, nullptr, 0, PaintFaceAt<41>}, 4},
    {{"PFCLOSE3", 0}, {20, 20, nullptr, nullptr, 0, PaintFaceAt<42>}, 4},
    {{"PFILLET1", 0}, {20, 20, nullptr, nullptr, 0, PaintFaceAt<43>}, 4},
    {{"PFILLET2", 0}, {20, 20, nullptr, nullptr, 0, PaintFaceAt<44>}, 4},
    {{"PFILLET3", 0}, {20, 20, nullptr, nullptr, 0, PaintFaceAt<45>}, 4},
    {{"PCHAMFER1", 0}, {20, 20, nullptr, nullptr, 0, PaintFaceAt<46>}, 4},
    {{"PCHAMFER2", 0}, {20, 20, nullptr, nullptr, 0, PaintFaceAt<47>}, 4},
    {{"PCHAMFER3", 0}, {20, 20, nullptr, nullptr, 0, PaintFaceAt<48>}, 4},
    {{"CNEW1", 0}, {20, 20, nullptr, nullptr, 0, PaintFaceAt<49>}, 4},
    {{"CNEW2", 0}, {20, 20, nullptr, nullptr, 0, PaintFaceAt<50>}, 4},
    {{"CNEW3", 0}, {20, 20, nullptr, nullptr, 0, PaintFaceAt<51>}, 4},
    {{"CMAJOR1", 0}, {20, 20, nullptr, nullptr, 0, PaintFaceAt<52>}, 4},
    {{"CMAJOR2", 0}, {20, 20, nullptr, nullptr, 0, PaintFaceAt<53>}, 4},
    {{"CMAJOR3", 0}, {20, 20, nullptr, nullptr, 0, PaintFaceAt<54>}, 4},
    {{"CMINOR1", 0}, {20, 20, nullptr, nullptr, 0, PaintFaceAt<55>}, 4},
    {{"CMINOR2", 0}, {20, 20, nullptr, nullptr, 0, PaintFaceAt<56>}, 4},
    {{"CMINOR3", 0}, {20, 20, nullptr, nullptr, 0, PaintFaceAt<57>}, 4},
    {{"DIMLINE1", 0}, {20, 20, nullptr, nullptr, 0, PaintFaceAt<58>}, 4},
    {{"DIMLINE2", 0}, {20, 20, nullptr, nullptr, 0, PaintFaceAt<59>}, 4},
    {{"DIMLINE3", 0}, {20, 20, nullptr, nullptr, 0, PaintFaceAt<60>}, 4},
    {{"DRADIUS1", 0}, {20, 20, nullptr, nullptr, 0, PaintFaceAt<61>}, 4},
    {{"DRADIUS2", 0}, {20, 20, nullptr, nullptr, 0, PaintFaceAt<62>}, 4},
    {{"DRADIUS3", 0}, {20, 20, nullptr, nullptr, 0, PaintFaceAt<63>}, 4},
    {{"DDIA1", 0}, {20, 20, nullptr, nullptr, 0, PaintFaceAt<64>}, 4},
    {{"DDIA2", 0}, {20, 20, nullptr, nullptr, 0, PaintFaceAt<65>}, 4},
    {{"DDIA3", 0}, {20, 20, nullptr, nullptr, 0, PaintFaceAt<66>}, 4},
    {{"DIMANG1", 0}, {20, 20, nullptr, nullptr, 0, PaintFaceAt<67>}, 4},
    {{"DIMANG2", 0}, {20, 20, nullptr, nullptr, 0, PaintFaceAt<68>}, 4},
    {{"DIMANG3", 0}, {20, 20, nullptr, nullptr, 0, PaintFaceAt<69>}, 4},
    {{"PLATESIZE1", 0}, {20, 20, nullptr, nullptr, 0, PaintFaceAt<70>}, 4},
    {{"PLATESIZE2", 0}, {20, 20, nullptr, nullptr, 0, PaintFaceAt<71>}, 4},
    {{"TRANSFORM1", 0}, {20, 20, nullptr, nullptr, 0, PaintFaceAt<72>}, 4},
    {{"TRANSFORM2", 0}, {20, 20, nullptr, nullptr, 0, PaintFaceAt<73>}, 4},
    {{"POSTP1", 0}, {20, 20, nullptr, nullptr, 0, PaintFaceAt<74>}, 4},
    {{"POSTP2", 0}, {20, 20, nullptr, nullptr, 0, PaintFaceAt<75>}, 4},
    {{"ADDCMP1", 0}, {20, 20, nullptr, nullptr, 0, PaintFaceAt<76>}, 4},
    {{"ADDCMP2", 0}, {20, 20, nullptr, nullptr, 0, PaintFaceAt<77>}, 4},
    {{"ADDGRP1", 0}, {20, 20, nullptr, nullptr, 0, PaintFaceAt<78>}, 4},
    {{"ADDGRP2", 0}, {20, 20, nullptr, nullptr, 0, PaintFaceAt<79>}, 4},
    {{"QENTITY1", 0}, {20, 20, nullptr, nullptr, 0, PaintFaceAt<80>}, 4},
    {{"QENTITY2", 0}, {20, 20, nullptr, nullptr, 0, PaintFaceAt<81>}, 4},
    {{"RFILL1", 0}, {20, 20, nullptr, nullptr, 0, PaintFaceAt<82>}, 4},
    {{"RFILL2", 0}, {20, 20, nullptr, nullptr, 0, PaintFaceAt<83>}, 4},
    {{"RFILL3", 0}, {20, 20, nullptr, nullptr, 0, PaintFaceAt<84>}, 4},
    {{"RPATTERN1", 0}, {20, 20, nullptr, nullptr, 0, PaintFaceAt<85>}, 4},
    {{"RPATTERN2", 0}, {20, 20, nullptr, nullptr, 0, PaintFaceAt<86>}, 4},
    {{"ADDTEXT1", 0}, {20, 20, nullptr, nullptr, 0, PaintFaceAt<87>}, 4},
    {{"ADDTEXT2", 0}, {20, 20, nullptr, nullptr, 0, PaintFaceAt<88>}, 4},
    {{"ADDNAME1", 0}, {20, 20, nullptr, nullptr, 0, PaintFaceAt<89>}, 4},
    {{"ADDNAME2", 0}, {20, 20, nullptr, nullptr, 0, PaintFaceAt<90>}, 4},
    {{"HEADSPACING1", 0}, {20, 20, nullptr, nullptr, 0, PaintFaceAt<91>}, 4},
    {{"HEADSPACING2", 0}, {20, 20, nullptr, nullptr, 0, PaintFaceAt<92>}, 4},
    {{"CENSLAVE1", 0}, {20, 20, nullptr, nullptr, 0, PaintFaceAt<93>}, 4},
    {{"CENSLAVE2", 0}, {20, 20, nullptr, nullptr, 0, PaintFaceAt<94>}, 4},
    {{"CENSLAVE3", 0}, {20, 20, nullptr, nullptr, 0, PaintFaceAt<95>}, 4},
    {{"CFREE1", 0}, {20, 20, nullptr, nullptr, 0, PaintFaceAt<96>}, 4},
    {{"CFREE2", 0}, {20, 20, nullptr, nullptr, 0, PaintFaceAt<97>}, 4},
    {{"CFREE3", 0}, {20, 20, nullptr, nullptr, 0, PaintFaceAt<98>}, 4},
    {{"CARCHIVE1", 0}, {20, 20, nullptr, nullptr, 0, PaintFaceAt<99>}, 4},
    {{"CARCHIVE2", 0}, {20, 20, nullptr, nullptr, 0, PaintFaceAt<100>}, 4},
    {{"CARCHIVE3", 0}, {20, 20, nullptr, nullptr, 0, PaintFaceAt<101>}, 4},
    {{"CUNARCHIVE1", 0}, {20, 20, nullptr, nullptr, 0, PaintFaceAt<102>}, 4},
    {{"CUNARCHIVE2", 0}, {20, 20, nullptr, nullptr, 0, PaintFaceAt<103>}, 4},
    {{"CUNARCHIVE3", 0}, {20, 20, nullptr, nullptr, 0, PaintFaceAt<104>}, 4},
    {{"CADDSTOP1", 0}, {20, 20, nullptr, nullptr, 0, PaintFaceAt<105>}, 4},
    {{"CADDSTOP2", 0}, {20, 20, nullptr, nullptr, 0, PaintFaceAt<106>}, 4},
    {{"CADDSTART1", 0}, {20, 20, nullptr, nullptr, 0, PaintFaceAt<107>}, 4},
    {{"CADDSTART2", 0}, {20, 20, nullptr, nullptr, 0, PaintFaceAt<108>}, 4},
    {{"CADDSTART3", 0}, {20, 20, nullptr, nullptr, 0, PaintFaceAt<109>}, 4},
    {{"CANALYSIS1", 0}, {20, 20, nullptr, nullptr, 0, PaintFaceAt<110>}, 4},
    {{"CANALYSIS2", 0}, {20, 20, nullptr, nullptr, 0, PaintFaceAt<111>}, 4},
    {{"PREORDER1", 0}, {20, 20, nullptr, nullptr, 0, PaintFaceAt<112>}, 4},
    {{"PREORDER2", 0}, {20, 20, nullptr, nullptr, 0, PaintFaceAt<113>}, 4},
    {{"PLEADIN1", 0}, {20, 20, nullptr, nullptr, 0, PaintFaceAt<114>}, 4},
    {{"PLEADIN2", 0}, {20, 20, nullptr, nullptr, 0, PaintFaceAt<115>}, 4},
    {{"PDIR1", 0}, {20, 20, nullptr, nullptr, 0, PaintFaceAt<116>}, 4},
    {{"PDIR2", 0}, {20, 20, nullptr, nullptr, 0, PaintFaceAt<117>}, 4},
    {{"PRAPID1", 0}, {20, 20, nullptr, nullptr, 0, PaintFaceAt<118>}, 4},
    {{"PRAPID2", 0}, {20, 20, nullptr, nullptr, 0, PaintFaceAt<119>}, 4},
    {{"PRAPID3", 0}, {20, 20, nullptr, nullptr, 0, PaintFaceAt<120>}, 4},
    {{"PEDITICM1", 0}, {20, 20, nullptr, nullptr, 0, PaintFaceAt<121>}, 4},
    {{"PEDITICM2", 0}, {20, 20, nullptr, nullptr, 0, PaintFaceAt<122>}, 4},
    {{"PEDITICM3", 0}, {20, 20, nullptr, nullptr, 0, PaintFaceAt<123>}, 4},
    {{"ONEST1", 0}, {20, 20, nullptr, nullptr, 0, PaintFaceAt<124>}, 4},
    {{"ONEST2", 0}, {20, 20, nullptr, nullptr, 0, PaintFaceAt<125>}, 4},
    {{"OCOMP1", 0}, {20, 20, nullptr, nullptr, 0, PaintFaceAt<126>}, 4},
    {{"OCOMP2", 0}, {20, 20, nullptr, nullptr, 0, PaintFaceAt<127>}, 4},
    {{"ODISPLAY1", 0}, {20, 20, nullptr, nullptr, 0, PaintFaceAt<128>}, 4},
    {{"ODISPLAY2", 0}, {20, 20, nullptr, nullptr, 0, PaintFaceAt<129>}, 4},
    {{"LINEINF1", 0}, {20, 20, nullptr, nullptr, 0, PaintFaceAt<130>}, 4},
    {{"LINESEG1", 0}, {20, 20, nullptr, nullptr, 0, PaintFaceAt<131>}, 4},
    {{"LINEINF2", 0}, {20, 20, nullptr, nullptr, 0, PaintFaceAt<132>}, 4},
    {{"LINESEG2", 0}, {20, 20, nullptr, nullptr, 0, PaintFaceAt<133>}, 4},
    {{"CIRCLE1", 0}, {20, 20, nullptr, nullptr, 0, PaintFaceAt<134>}, 4},
    {{"ARC1", 0}, {20, 20, nullptr, nullptr, 0, PaintFaceAt<135>}, 4},
    {{"CIRCLE2", 0}, {20, 20, nullptr, nullptr, 0, PaintFaceAt<136>}, 4},
    {{"ARC2", 0}, {20, 20, nullptr, nullptr, 0, PaintFaceAt<137>}, 4},
    {{"ORTHO1", 0}, {20, 20, nullptr, nullptr, 0, PaintFaceAt<138>}, 4},
    {{"ORTHO2", 0}, {20, 20, nullptr, nullptr, 0, PaintFaceAt<139>}, 4},
    {{"ORTHO3", 0}, {20, 20, nullptr, nullptr, 0, PaintFaceAt<140>}, 4},
    {{"ORTHO4", 0}, {20, 20, nullptr, nullptr, 0, PaintFaceAt<141>}, 4},
    {{"ORTHO5", 0}, {20, 20, nullptr, nullptr, 0, PaintFaceAt<142>}, 4},
    {{"ORTHO6", 0}, {20, 20, nullptr, nullptr, 0, PaintFaceAt<143>}, 4},
    {{"ORTHO7", 0}, {20, 20, nullptr, nullptr, 0, PaintFaceAt<144>}, 4},
    {{"ORTHO8", 0}, {20, 20, nullptr, nullptr, 0, PaintFaceAt<145>}, 4},
    {{"VLEFT3DU", 0}, {25, 25, nullptr, nullptr, 0, PaintFaceAt<146>}, 4},
    {{"VLEFT3DD", 0}, {25, 25, nullptr, nullptr, 0, PaintFaceAt<147>}, 4},
    {{"VRIGHT3DU", 0}, {25, 25, nullptr, nullptr, 0, PaintFaceAt<148>}, 4},
    {{"VRIGHT3DD", 0}, {25, 25, nullptr, nullptr, 0, PaintFaceAt<149>}, 4},
    {{"VUP3DU", 0}, {25, 25, nullptr, nullptr, 0, PaintFaceAt<150>}, 4},
    {{"VUP3DD", 0}, {25, 25, nullptr, nullptr, 0, PaintFaceAt<151>}, 4},
    {{"VDOWN3DU", 0}, {25, 25, nullptr, nullptr, 0, PaintFaceAt<152>}, 4},
    {{"VDOWN3DD", 0}, {25, 25, nullptr, nullptr, 0, PaintFaceAt<153>}, 4},
    {{"VDIA3DU", 0}, {25, 25, nullptr, nullptr, 0, PaintFaceAt<154>}, 4},
    {{"VDIA3DD", 0}, {25, 25, nullptr, nullptr, 0, PaintFaceAt<155>}, 4},
    {{"VDIA23DU", 0}, {25, 25, nullptr, nullptr, 0, PaintFaceAt<156>}, 4},
    {{"VDIA23DD", 0}, {25, 25, nullptr, nullptr, 0, PaintFaceAt<157>}, 4},
    {{"VRESETU", 0}, {25, 25, nullptr, nullptr, 0, PaintFaceAt<158>}, 4},
    {{"VRESETD", 0}, {25, 25, nullptr, nullptr, 0, PaintFaceAt<159>}, 4},
    {{"VZOOMINU", 0}, {25, 25, nullptr, nullptr, 0, PaintFaceAt<160>}, 4},
    {{"VZOOMIND", 0}, {25, 25, nullptr, nullptr, 0, PaintFaceAt<161>}, 4},
    {{"VZOOMOUTU", 0}, {25, 25, nullptr, nullptr, 0, PaintFaceAt<162>}, 4},
    {{"VZOOMOUTD", 0}, {25, 25, nullptr, nullptr, 0, PaintFaceAt<163>}, 4},
    {{"FCORNER1", 0}, {30, 30, nullptr, nullptr, 0, PaintFaceAt<164>}, 4},
    {{"FCORNER2", 0}, {30, 30, nullptr, nullptr, 0, PaintFaceAt<165>}, 4},
    {{"FCORNER3", 0}, {30, 30, nullptr, nullptr, 0, PaintFaceAt<166>}, 4},
    {{"CRELIEF1", 0}, {30, 30, nullptr, nullptr, 0, PaintFaceAt<167>}, 4},
    {{"CRELIEF2", 0}, {30, 30, nullptr, nullptr, 0, PaintFaceAt<168>}, 4},
    {{"CRELIEF3", 0}, {30, 30, nullptr, nullptr, 0, PaintFaceAt<169>}, 4},
    {{"RCORNER1", 0}, {30, 30, nullptr, nullptr, 0, PaintFaceAt<170>}, 4},
    {{"RCORNER2", 0}, {30, 30, nullptr, nullptr, 0, PaintFaceAt<171>}, 4},
    {{"RCORNER3", 0}, {30, 30, nullptr, nullptr, 0, PaintFaceAt<172>}, 4},
    {{"CHCORNER1", 0}, {30, 30, nullptr, nullptr, 0, PaintFaceAt<173>}, 4},
    {{"CHCORNER2", 0}, {30, 30, nullptr, nullptr, 0, PaintFaceAt<174>}, 4},
    {{"CHCORNER3", 0}, {30, 30, nullptr, nullptr, 0, PaintFaceAt<175>}, 4},
    {{"CHTCORNER1", 0}, {30, 30, nullptr, nullptr, 0, PaintFaceAt<176>}, 4},
    {{"CHTCORNER2", 0}, {30, 30, nullptr, nullptr, 0, PaintFaceAt<177>}, 4},
    {{"CHTCORNER3", 0}, {30, 30, nullptr, nullptr, 0, PaintFaceAt<178>}, 4},
};

// What the painter needs to draw one cursor: the point it acts on, whether a cross is wanted, and
// a short text. Unlike a button face it has no state, because each cursor has a single picture.
// The members are filled by position in kCursorSpecs, so changing their order here means changing
// all the rows there.
struct CursorSpec {
  // Zero-based pixel position inside the 32 by 32 picture, so both values must lie between 0 and
  // 31. The same pair is written a second time in the matching kCursors row, and the two must
  // agree: this copy goes to the painter, the other one is stored in the resource itself. BULLSEYE
  // has 15, 16 in both places. Changing just one of them would leave the picture drawn for one
  // point and the resource naming another.
  int hotX, hotY;
  // Set by hand and not derived from the hot spot, though the present rows follow a pattern: those
  // with the hot spot at 0, 0 have false, and those with it further inside the picture have true.
  // Moving a hot spot to or from the corner therefore calls for a look at this flag too.
  bool cross;
  // A string literal, as in FaceSpec, and again no key: "E" appears for both ENDPOINTCUR and
  // EDITPROPSCUR, and "C" for both CENTRECUR and COMPONENTCUR. Those pairs still give the painter
  // different input, since their hot spots and cross flags differ.
  const char* label;
};

// Rows 0 to 18, matched by number with the PaintCursorAt index in kCursors. Here a slip in the
// order has two effects, as the hot spot travels with the picture. Were the rows of ENDPOINTCUR
// (5, hot spot 5, 5) and FREECUR (6, hot spot 0, 0) exchanged in this table alone, each cursor
// would get the other's drawing while its resource kept its own hot spot. To add a cursor, append
// a row here and one in kCursors that uses index 19, with the same hot spot in both.
const CursorSpec kCursorSpecs[] = {
    {15, 15, true, ""},  // CROSS
    {15, 16, true, "O"},  // BULLSEYE
    {15, 15, true, "X"},  // XCUR
    {15, 15, true, "C"},  // CENTRECUR
    {15, 15, true, "M"},  // MIDPOINTCUR
    {5, 5, true, "E"},  // ENDPOINTCUR
    {0, 0, false, "F"},  // FREECUR
    {9, 9, true, "Z"},  // ZOOMCUR
    {0, 0, false, "P"},  // PROFILECUR
    {0, 0, false, "C"},  // COMPONENTCUR
    {0, 0, false, "?"},  // QUERYCUR
    {0, 0, false, "E"},  // EDITPROPSCUR
    {0, 0, false, "R"},  // REORDERCUR
    {15, 15, true, "Q"},  // QUADCUR
    {5, 9, true, "D"},  // PATHDIRECTION
    {15, 14, true, "RF"},  // PATHRAPIDFEED
    {15, 13, true, "I"},  // PATHEDITICM
    {0, 0, false, "IO"},  // SETINOUTCUR
    {0, 0, false, "PC"},  // PRECUTC
};

template <int I>
void PaintCursorAt(std::uint32_t* pixels, int width, int height) {
  // A reference to the constant row, not a copy. The table lasts as long as the program, so the
  // row and its label are valid whenever the painter happens to be called.
  const CursorSpec& c = kCursorSpecs[I];
  // Four integers follow one another here, so an exchange of size and hot spot, or of hotX and
  // hotY, would still compile. It would not show on CROSS, whose hot spot is 15, 15. PATHDIRECTION
  // is a better test: it must arrive as 5 across and 9 down, and would turn into 9, 5. The hot
  // spot comes from the specification row and not from the resource, which is why the two copies
  // have to match.
  pictures::PaintCursor(pixels, width, height, c.hotX, c.hotY, c.cross, c.label);
}

// 32 by 32 monochrome cursors; the hot spot is counted from the top left.
const CursorResource kCursors[] = {
    {{"CROSS", 0}, 15, 15, {32, 32, nullptr, nullptr, 0, PaintCursorAt<0>}},
    {{"BULLSEYE", 0}, 15, 16, {32, 32, nullptr, nullptr, 0, PaintCursorAt<1>}},
    {{"XCUR", 0}, 15, 15, {32, 32, nullptr, nullptr, 0, PaintCursorAt<2>}},
    {{"CENTRECUR", 0}, 15, 15, {32, 32, nullptr, nullptr, 0, PaintCursorAt<3>}},
    {{"MIDPOINTCUR", 0}, 15, 15, {32, 32, nullptr, nullptr, 0, PaintCursorAt<4>}},
    {{"ENDPOINTCUR", 0}, 5, 5, {32, 32, nullptr, nullptr, 0, PaintCursorAt<5>}},
    {{"FREECUR", 0}, 0, 0, {32, 32, nullptr, nullptr, 0, PaintCursorAt<6>}},
    {{"ZOOMCUR", 0}, 9, 9, {32, 32, nullptr, nullptr, 0, PaintCursorAt<7>}},
    {{"PROFILECUR", 0}, 0, 0, {32, 32, nullptr, nullptr, 0, PaintCursorAt<8>}},
    {{"COMPONENTCUR", 0}, 0, 0, {32, 32, nullptr, nullptr, 0, PaintCursorAt<9>}},
    {{"QUERYCUR", 0}, 0, 0, {32, 32, nullptr, nullptr, 0, PaintCursorAt<10>}},
    {{"EDITPROPSCUR", 0}, 0, 0, {32, 32, nullptr, nullptr, 0, PaintCursorAt<11>}},
    {{"REORDERCUR", 0}, 0, 0, {32, 32, nullptr, nullptr, 0, PaintCursorAt<12>}},
    {{"QUADCUR", 0}, 15, 15, {32, 32, nullptr, nullptr, 0, PaintCursorAt<13>}},
    {{"PATHDIRECTION", 0}, 5, 9, {32, 32, nullptr, nullptr, 0, PaintCursorAt<14>}},
    {{"PATHRAPIDFEED", 0}, 15, 14, {32, 32, nullptr, nullptr, 0, PaintCursorAt<15>}},
    {{"PATHEDITICM", 0}, 15, 13, {32, 32, nullptr, nullptr, 0, PaintCursorAt<16>}},
    {{"SETINOUTCUR", 0}, 0, 0, {32, 32, nullptr, nullptr, 0, PaintCursorAt<17>}},
    {{"PRECUTC", 0}, 0, 0, {32, 32, nullptr, nullptr, 0, PaintCursorAt<18>}},
};

// Icons need nothing but a text, so a plain array of strings takes the place of a specification
// struct. The position counts once more: entry n belongs to PaintIconAt<n>, from 0 for NESTICON to
// 8 for RECT2. Both the pointers and the characters are constant, so an entry can't be redirected
// at run time.
const char* const kIconLabels[] = {
    "N",  // NESTICON
    "D",  // DESNICON
    "<",  // LARROW
    ">",  // RARROW
    "XY",  // XY
    "S1",  // SLOT1
    "S2",  // SLOT2
    "R1",  // RECT1
    "R2",  // RECT2
};

template <int I>
void PaintIconAt(std::uint32_t* pixels, int width, int height) {
  // No state and no hot spot are passed: an icon is neither pressed nor aimed with. The drawing is
  // settled by the label and the size alone, so two entries with equal labels would look the same.
  // That is why the pairs SLOT1 and SLOT2, and RECT1 and RECT2, carry a digit in their labels.
  pictures::PaintPanel(pixels, width, height, kIconLabels[I]);
}

// Each row joins a resource name to a 32 by 32 picture and the painter that fills it; there is no
// hot spot as in kCursors and no final number as in kBitmaps. The size written here should be the
// one the painter is given, as PaintIconAt has none of its own. To add an icon, append its label
// to kIconLabels and then a row here with index 9. Renaming a row changes only how the resource is
// found, not its drawing.
const IconResource kIcons[] = {
    {{"NESTICON", 0}, {32, 32, nullptr, nullptr, 0, PaintIconAt<0>}},
    {{"DESNICON", 0}, {32, 32, nullptr, nullptr, 0, PaintIconAt<1>}},
    {{"LARROW", 0}, {32, 32, nullptr, nullptr, 0, PaintIconAt<2>}},
    {{"RARROW", 0}, {32, 32, nullptr, nullptr, 0, PaintIconAt<3>}},
    {{"XY", 0}, {32, 32, nullptr, nullptr, 0, PaintIconAt<4>}},
    {{"SLOT1", 0}, {32, 32, nullptr, nullptr, 0, PaintIconAt<5>}},
    {{"SLOT2", 0}, {32, 32, nullptr, nullptr, 0, PaintIconAt<6>}},
    {{"RECT1", 0}, {32, 32, nullptr, nullptr, 0, PaintIconAt<7>}},
    {{"RECT2", 0}, {32, 32, nullptr, nullptr, 0, PaintIconAt<8>}},
};

}  // namespace

// The arrays have internal linkage, so other source files reach them through these functions. The
// span takes its length from the array, 179 here, so a row added to kBitmaps is counted without a
// number to update. Nothing is painted or copied by the call: the caller gets a read-only view of
// static storage, which it must not free, and pixels appear when a row's painter is run.
std::span<const BitmapResource> Bitmaps() { return kBitmaps; }
// Gives 19 rows in the order of kCursors. Table takes the pointer and the count from two separate
// calls, which is sound because each call describes the same constant array.
std::span<const CursorResource> Cursors() { return kCursors; }
// Gives the 9 rows of kIcons under the same terms: static storage, read-only, no ownership passed
// on. The position in the span equals the painter index, but the rows also carry names, so a
// reader need not depend on that.
std::span<const IconResource> Icons() { return kIcons; }

}  // namespace korv::kelvane
