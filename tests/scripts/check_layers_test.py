#!/usr/bin/env python3
"""scripts/check_layers run on small fake checkouts: what runs down passes, what runs up fails
with the file, the line and the two folders."""

import os
import subprocess
import sys
import tempfile
import textwrap
import unittest

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts", "check_layers")

# A checkout whose includes and links all run down: every failing case below adds one file to it.
SOUND_TREE = {
    "src/platform/PLT_Bytes.h": "",
    "src/platform/kernel/KRN_Kernel.h": '#include "platform/PLT_Bytes.h"\n',
    "src/platform/user/USR_Window.h": '#include "platform/kernel/KRN_Kernel.h"\n#include <vector>\n',
    "src/platform/display/DSP_Draw.cpp": '#include "platform/user/USR_Window.h"\n',
    "src/foundation/ERR_Error.h": '#include "platform/kernel/KRN_Kernel.h"\n',
    "src/cgmrt/CGM_Types.h": '#include "foundation/ERR_Error.h"\n',
    "src/cgmrt/rti/RTI_Reader.cpp": '#include "../CGM_Types.h"\n#include "RTI_Local.h"\n',
    "src/cgmrt/rti/RTI_Local.h": "",
    "src/image/IMG_Image.h": '#include "foundation/ERR_Error.h"\n',
    "src/did/draw/DID_Types.h": '#include "cgmrt/CGM_Types.h"\n#include "image/IMG_Image.h"\n',
    "src/did/bridge/CVT_Convert.h": '#include "did/draw/DID_Types.h"\n#include "cgmrt/CGM_Types.h"\n',
    "src/toolkit/ZI_Toolkit.h": '#include "did/bridge/CVT_Convert.h"\n',
    "src/mpeg/MPEG_Player.h": '#include "did/draw/DID_Types.h"\n',
    "src/zc/hooks/ZC_Hooks.h": '#include "toolkit/ZI_Toolkit.h"\n#include "GENERATED.hpp"\n',
    "src/commands/table/ZC_CommandTable.h": '#include "zc/hooks/ZC_Hooks.h"\n',
    "src/control/CTL_Control.cpp": '#include "commands/table/ZC_CommandTable.h"\n',
    "src/CMakeLists.txt": "add_library(karvelin_all INTERFACE)\n"
                          "target_link_libraries(karvelin_all INTERFACE karvelin_control karvelin_zc)\n",
    "src/platform/CMakeLists.txt": textwrap.dedent("""\
        karvelin_library(karvelin_kernel DIRS ${CMAKE_CURRENT_SOURCE_DIR}/kernel)
        karvelin_library(karvelin_user DIRS ${CMAKE_CURRENT_SOURCE_DIR}/user DEPS karvelin_kernel)
        add_library(karvelin_display STATIC ${display_sources})
        target_link_libraries(karvelin_display PUBLIC karvelin_user karvelin_kernel)
        """),
    "src/did/CMakeLists.txt": textwrap.dedent("""\
        karvelin_library(karvelin_did_draw DIRS ${CMAKE_CURRENT_SOURCE_DIR}/draw
                         DEPS karvelin_foundation karvelin_cgmrt karvelin_image)
        """),
    "src/zc/CMakeLists.txt": "# links karvelin_commands only through the hook table\n"
                             "karvelin_library(karvelin_zc DEPS karvelin_toolkit karvelin_user)\n",
    "src/commands/CMakeLists.txt": "karvelin_library(karvelin_commands DEPS karvelin_zc PKG libpng)\n",
}

# (what the case shows, the file added, its text, the line of the report)
FAILING = [
    ("the runtime includes the command language",
     "src/zc/menus/ZC_Menus.cpp", '#include <cstdio>\n#include "commands/table/ZC_CommandTable.h"\n',
     'src/zc/menus/ZC_Menus.cpp:2: src/zc includes "commands/table/ZC_CommandTable.h": '
     "src/commands (level 7) is not below src/zc (level 6)"),
    ("the presenter includes the drawing layer",
     "src/platform/display/DSP_Text.cpp", '#include "did/draw/DID_Types.h"\n',
     'src/platform/display/DSP_Text.cpp:1: src/platform/display includes "did/draw/DID_Types.h": '
     "src/platform includes nothing outside src/platform"),
    ("the kernel includes the foundation",
     "src/platform/kernel/KRN_Error.cpp", '#include "foundation/ERR_Error.h"\n',
     'src/platform/kernel/KRN_Error.cpp:1: src/platform/kernel includes "foundation/ERR_Error.h": '
     "src/platform includes nothing outside src/platform"),
    ("the CGM reader includes the drawing layer",
     "src/cgmrt/ARC_Geometry.h", '\n  #  include "did/draw/DID_Types.h"\n',
     'src/cgmrt/ARC_Geometry.h:2: src/cgmrt includes "did/draw/DID_Types.h": '
     "src/did/draw (level 3) is not below src/cgmrt (level 2)"),
    ("a relative include climbs out of its folder",
     "src/cgmrt/rti/RTI_Arc.cpp", '#include "../../did/draw/DID_Types.h"\n',
     'src/cgmrt/rti/RTI_Arc.cpp:1: src/cgmrt includes "../../did/draw/DID_Types.h": '
     "src/did/draw (level 3) is not below src/cgmrt (level 2)"),
    ("an angle-bracket include of our own header",
     "src/zc/prompt/ZC_Prompt.cpp", "#include <commands/table/ZC_CommandTable.h>\n",
     'src/zc/prompt/ZC_Prompt.cpp:1: src/zc includes "commands/table/ZC_CommandTable.h": '
     "src/commands (level 7) is not below src/zc (level 6)"),
    ("two folders of one level",
     "src/mpeg/MPEG_Sheet.cpp", '#include "toolkit/ZI_Toolkit.h"\n',
     'src/mpeg/MPEG_Sheet.cpp:1: src/mpeg includes "toolkit/ZI_Toolkit.h": '
     "src/toolkit (level 4) is not below src/mpeg (level 4)"),
    ("the drawing layer includes the bridge above it",
     "src/did/draw/DID_Arc.cpp", '#include "did/bridge/CVT_Convert.h"\n',
     'src/did/draw/DID_Arc.cpp:1: src/did/draw includes "did/bridge/CVT_Convert.h": '
     "src/did/bridge (level 3.1) is not below src/did/draw (level 3)"),
    ("a platform room includes one above it",
     "src/platform/kernel/KRN_Window.cpp", '#include "platform/user/USR_Window.h"\n',
     'src/platform/kernel/KRN_Window.cpp:1: src/platform/kernel includes "platform/user/USR_Window.h": '
     "src/platform/user (level 0.2) is not below src/platform/kernel (level 0.1)"),
    ("a folder the table does not know",
     "src/widgets/WGT_Button.cpp", '#include "toolkit/ZI_Toolkit.h"\n',
     "src/widgets: the folder has no level in the layer table of scripts/check_layers"),
    ("the runtime's library links the command language",
     "src/CMakeLists.txt", "add_library(karvelin_all INTERFACE)\n\n"
                           "target_link_libraries(karvelin_zc PUBLIC karvelin_commands)\n",
     "src/CMakeLists.txt:3: karvelin_zc of src/zc links karvelin_commands of src/commands: "
     "src/commands (level 7) is not below src/zc (level 6)"),
    ("the presenter's library links the drawing layer",
     "src/platform/CMakeLists.txt",
     "karvelin_library(karvelin_kernel DIRS ${CMAKE_CURRENT_SOURCE_DIR}/kernel)\n"
     "add_library(karvelin_display STATIC ${display_sources})\n"
     "target_link_libraries(karvelin_display PUBLIC karvelin_kernel\n"
     "                      karvelin_did_draw)\n",
     "src/platform/CMakeLists.txt:3: karvelin_display of src/platform/display links karvelin_did_draw "
     "of src/did/draw: src/did/draw (level 3) is not below src/platform/display (level 0.3)"),
    ("a library's DEPS name one above it",
     "src/cgmrt/CMakeLists.txt", "karvelin_library(karvelin_cgmrt DEPS karvelin_foundation karvelin_did_draw)\n",
     "src/cgmrt/CMakeLists.txt:1: karvelin_cgmrt of src/cgmrt links karvelin_did_draw of src/did/draw: "
     "src/did/draw (level 3) is not below src/cgmrt (level 2)"),
]


def run_check(files):
    with tempfile.TemporaryDirectory() as root:
        for path, text in files.items():
            full = os.path.join(root, path)
            os.makedirs(os.path.dirname(full), exist_ok=True)
            with open(full, "w") as handle:
                handle.write(text)
        result = subprocess.run([sys.executable, SCRIPT, "--root", root],
                                capture_output=True, text=True, timeout=60)
    return result.returncode, result.stderr.splitlines()


class CheckLayersTest(unittest.TestCase):
    def test_a_tree_whose_includes_and_links_run_down_passes(self):
        status, report = run_check(SOUND_TREE)
        self.assertEqual((status, report), (0, []))

    def test_each_include_or_link_that_runs_up_is_named_with_its_place(self):
        for what, path, text, expected in FAILING:
            with self.subTest(what):
                tree = dict(SOUND_TREE)
                tree[path] = text
                status, report = run_check(tree)
                self.assertEqual(status, 1)
                self.assertEqual(report[:-1], [expected])
                self.assertIn("run up the layers", report[-1])

    def test_every_fault_of_a_tree_is_reported_in_one_run(self):
        tree = dict(SOUND_TREE)
        for _, path, text, _ in FAILING:
            tree[path] = text
        status, report = run_check(tree)
        self.assertEqual(status, 1)
        self.assertEqual(sorted(report[:-1]), sorted(expected for _, _, _, expected in FAILING))


if __name__ == "__main__":
    unittest.main()
