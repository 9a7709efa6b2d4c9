# Runs at install time, so that the polkit action names the helper where `cmake --install --prefix`
# puts it. Needs OSTREL_HELPER (the helper's path under the prefix) and OSTREL_POLICY_TEMPLATE.
# polkit reads its actions from /usr/share/polkit-1/actions only: under another prefix (~/.local) the
# file is installed all the same, and pkexec asks with its own words, naming the helper's path.
set(root "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
set(helper "${CMAKE_INSTALL_PREFIX}/${OSTREL_HELPER}")
# The path as XML text.
string(REPLACE "&" "&amp;" OSTREL_POLICY_HELPER "${helper}")
string(REPLACE "<" "&lt;" OSTREL_POLICY_HELPER "${OSTREL_POLICY_HELPER}")
string(REPLACE ">" "&gt;" OSTREL_POLICY_HELPER "${OSTREL_POLICY_HELPER}")
set(target "share/polkit-1/actions/org.ostrel.Ostrel.drop-caches.policy")
message(STATUS "Installing: ${root}/${target}")
configure_file("${OSTREL_POLICY_TEMPLATE}" "${root}/${target}" @ONLY)
