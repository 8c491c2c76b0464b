# Included by CTest after the discovered tests of this folder.
set_tests_properties(SessionScreens.ALongSessionLeavesNothingBehind PROPERTIES TIMEOUT 480)
