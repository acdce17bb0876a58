// The program's own artwork: the start button, the counter panel, the
// pointing hand and the icon. In every grid "-" marks a pixel that is not
// part of the picture: the key colour that the window outline cuts away, or
// a clear pixel of the cursor and the icon.
#include "shapes/paint.h"

namespace pmk {

const PixelGrid& StartButtonGrid() {
  // A warship steaming to the left, and the round close mark.
  // clang-format off
  static const PixelGrid grid = Paint({
      "--------------------------------------------------------------------------------",
      "----------------------------------------------------------------mmmmm-----------",
      "--------------------------------------------------------------mmrrrrrmm---------",
      "------------------------------------------------------------mmhhhhrrrrrmm-------",
      "------------------------ddd--------------------------------mhhhwwhhrrrrrrm------",
      "-----------------------dsssd-------------------------------mhwhhhhhhrrrrrm------",
      "-----------------------dnnnd------------------------------mhhh..hhhhr..rrcm-----",
      "-----------------ddd---dssssd-----------dssd--------------mhhh...hhh...rrcm-----",
      "----------dssd---dssd--dggggd---ddddddddgggg-------------mrhhhh...h...rrrccm----",
      "---d--dddsssgdd--dgggnngnnggd--dsnsnsnd------------------mrhhhhh.....rrrrccm----",
      "---dg----dggggd--ggggggggggggg-ggggggggggggggggggggd-----mrrhhhhh...rrrrrccm----",
      "--dssggggssssssggsssssssssssssgsssssssssssssssssssd------mrrrhhh.....rrrrccm----",
      "--dgggggdggggdggggdggggdggggdggggdggggdggggdgggggd-------mrrrrr...r...rrcccm----",
      "--#mmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmm#---------mrrr...rrr...cccm-----",
      "----------------------------------------------------------mrrr..rrrrr..cccm-----",
      "-----------------------------------------------------------mrrrrrrrrrccccm------",
      "-----------------------------------------------------------mrrrrrrrrcccccm------",
      "------------------------------------------------------------mmcccccccccmm-------",
      "--------------------------------------------------------------mmcccccmm---------",
      "----------------------------------------------------------------mmmmm-----------",
      "--------------------------------------------------------------------------------"},
      {{'-', Opaque(kStartButtonKey)},
       {'#', Opaque(0x000000)},   // black
       {'d', Opaque(0x404040)},   // dark grey: outlines
       {'g', Opaque(0x808080)},   // grey
       {'s', Opaque(0xC0C0C0)},   // silver
       {'.', Opaque(0xFFFFFF)},   // white
       {'n', Opaque(0x000080)},   // navy: windows
       {'m', Opaque(0x800000)},   // maroon: waterline, rim of the close mark
       {'c', Opaque(0xC00000)},   // crimson: shade of the close mark
       {'r', Opaque(0xFF0000)},   // red
       {'h', Opaque(0xFF7070)},   // light red: its highlight
       {'w', Opaque(0xFFC0C0)}});  // pale red: its glint
  // clang-format on
  return grid;
}

const PixelGrid& ControlPanelGrid() {
  // Two dark counter boxes (blue tab: the player, crimson tab: the computer)
  // and between them a warship seen from the bow, on its bow wave.
  // clang-format off
  static const PixelGrid grid = Paint({
      "-------------------------------------------------------------------------",
      "---------------------------------ddddddd---------------------------------",
      "---------------------------------dsssggd---------------------------------",
      "---------------------------------ddddddd---------------------------------",
      "-------------------------------dsssssggggd-------------------------------",
      "-------------------------------dnnnnnnnnnd-------------------------------",
      "-------------------------------dssssdggggd-------------------------------",
      "-------------------------------ddddddddddd-------------------------------",
      "--------------------------------dsssdgggd--------------------------------",
      "--------------------------------dsssdgggd--------------------------------",
      "--------------------------------dsssdgggd--------------------------------",
      "--------------------------g----ddddddddddd----g--------------------------",
      "---------------------------g--dssssssggggdd--g---------------------------",
      "-ssssssssssssssssss---------ddddddddddddddddd---------ssssssssssssssssss-",
      "-s#bbbbbbbbbbbbbb#d---------dss#ssss#gggg#ggd---------s#cccccccccccccc#d-",
      "-s#kkkkkkkkkkkkkkkd--------dsss#ssss#gggg#gggd--------s#kkkkkkkkkkkkkkkd-",
      "-s#kkkkkkkkkkkkkkkd--------dssssssssgggggggggd--------s#kkkkkkkkkkkkkkkd-",
      "-s#kkkkkkkkkkkkkkkd------d..........sssssssssssd------s#kkkkkkkkkkkkkkkd-",
      "-s#kkkkkkkkkkkkkkkd------dssssssssssgggggggggggd------s#kkkkkkkkkkkkkkkd-",
      "-s#kkkkkkkkkkkkkkkd-------d.ssssssssdggggggggd#-------s#kkkkkkkkkkkkkkkd-",
      "-s#kkkkkkkkkkkkkkkd-------d.ssssssssdggggggggd#-------s#kkkkkkkkkkkkkkkd-",
      "-s#kkkkkkkkkkkkkkkd--------d.sssssssdgggggggd#--------s#kkkkkkkkkkkkkkkd-",
      "-s#kkkkkkkkkkkkkkkd--------dg.ssssssdggggggdd#--------s#kkkkkkkkkkkkkkkd-",
      "-s#kkkkkkkkkkkkkkkd--------dgg.sssssdgggggddd#--------s#kkkkkkkkkkkkkkkd-",
      "-s#kkkkkkkkkkkkkkkd---------dgg.ssssdggggddd#---------s#kkkkkkkkkkkkkkkd-",
      "-s#kkkkkkkkkkkkkkkd---------dggg.sssdgggdddd#---------s#kkkkkkkkkkkkkkkd-",
      "-s#kkkkkkkkkkkkkkkd---------dgggg.ssdggddddd#---------s#kkkkkkkkkkkkkkkd-",
      "-s#kkkkkkkkkkkkkkkd----------dgggg.sdgddddd#----------s#kkkkkkkkkkkkkkkd-",
      "-s#kkkkkkkkkkkkkkkd----------###############----------s#kkkkkkkkkkkkkkkd-",
      "-sddddddddddddddddd----bll.lll.ll.......ll.lll.llb----sddddddddddddddddd-",
      "-------------------------nbblbbbll.....llbbblbbn-------------------------",
      "---------------------------nnnbnnnbbbbbnnnbnnn---------------------------",
      "-------------------------------------------------------------------------"},
      {{'-', Opaque(kControlPanelKey)},
       {'#', Opaque(0x000000)},   // black
       {'k', Opaque(0x101018)},   // near black: inside the counter boxes
       {'d', Opaque(0x404040)},   // dark grey
       {'g', Opaque(0x808080)},   // grey
       {'s', Opaque(0xC0C0C0)},   // silver
       {'.', Opaque(0xFFFFFF)},   // white
       {'n', Opaque(0x000080)},   // navy
       {'b', Opaque(0x0000FF)},   // blue
       {'l', Opaque(0x0080C0)},   // light blue
       {'c', Opaque(0xC00000)}});  // crimson
  // clang-format on
  return grid;
}

const PixelGrid& HandCursorGrid() {
  // The tip of the index finger is the hot spot (kHandHotX, kHandHotY).
  // clang-format off
  static const PixelGrid grid = Paint({
      "----##--------------------------",
      "---#..#-------------------------",
      "---#..#-------------------------",
      "---#..#-------------------------",
      "---#..#-------------------------",
      "---#..#-------------------------",
      "---#..###-----------------------",
      "---#..#..###--------------------",
      "---#..#..#..###-----------------",
      "---#..#..#..#..#----------------",
      "-###..#..#..#..#----------------",
      "#..#..#..#..#..#----------------",
      "#...#..........#----------------",
      "#....#.........#----------------",
      "-#.............#----------------",
      "-#.............#----------------",
      "--#...........#-----------------",
      "--#...........#-----------------",
      "---#.........#------------------",
      "---#.........#------------------",
      "---###########------------------",
      "--------------------------------",
      "--------------------------------",
      "--------------------------------",
      "--------------------------------",
      "--------------------------------",
      "--------------------------------",
      "--------------------------------",
      "--------------------------------",
      "--------------------------------",
      "--------------------------------",
      "--------------------------------"},
      {{'-', kClear},
       {'#', Opaque(0x000000)},
       {'.', Opaque(0xFFFFFF)}});
  // clang-format on
  return grid;
}

const PixelGrid& IconGrid() {
  // A warship seen from the bow, in the 16 colours of the VGA palette.
  // clang-format off
  static const PixelGrid grid = Paint({
      "---------------##---------------",
      "-----------rrrr##---------------",
      "-----------rrrr##---------------",
      "-----------rr--##---------------",
      "-------##################-------",
      "---------------##---------------",
      "-----------##########-----------",
      "-----------#sss.sggg#-----------",
      "-----------#nnnnnnnn#-----------",
      "-----------#ssssgggg#-----------",
      "---------##############---------",
      "---------#ssss..ssgggg#---------",
      "---------#tattttttttat#---------",
      "---------#ssssssgggggg#---------",
      "----------#sgsssggggg#----------",
      "----------#sgsssggggg#----------",
      "-----g---##############---g-----",
      "------g-#sssssssggggggg#-g------",
      "-------gs##sssssggggg##gg-------",
      "-----###s##sssssggggg##g###-----",
      "---###..........ssssssssss###---",
      "--#sssssssssssss#gggggggggggg#--",
      "---#g.sssssssss.#gggggggggsg#---",
      "---#gg.ssssssss.#ggggggggsgg#---",
      "----#gg.sssssss.#gggggggsgg#----",
      "----#ggg.ssssss.#ggggggsggg#----",
      "-----#ggg.sssss.#gggggsggg#-----",
      "-----#gggg.ssss.#ggggsgggg#-----",
      "------#gggg.sss.#gggsgggg#------",
      "---.---##################---.---",
      "-a..a.aabbaaa......aaabbaa.a..a-",
      "-nbbbbbbbnnbbbbaabbbbnnbbbbbbbn-"},
      {{'-', kClear},
       {'#', Opaque(0x000000)},   // black
       {'m', Opaque(0x800000)},   // maroon
       {'e', Opaque(0x008000)},   // green
       {'o', Opaque(0x808000)},   // olive
       {'n', Opaque(0x000080)},   // navy
       {'p', Opaque(0x800080)},   // purple
       {'t', Opaque(0x008080)},   // teal
       {'s', Opaque(0xC0C0C0)},   // silver
       {'g', Opaque(0x808080)},   // grey
       {'r', Opaque(0xFF0000)},   // red
       {'L', Opaque(0x00FF00)},   // lime
       {'y', Opaque(0xFFFF00)},   // yellow
       {'b', Opaque(0x0000FF)},   // blue
       {'f', Opaque(0xFF00FF)},   // fuchsia
       {'a', Opaque(0x00FFFF)},   // aqua
       {'.', Opaque(0xFFFFFF)}});  // white
  // clang-format on
  return grid;
}

}  // namespace pmk
