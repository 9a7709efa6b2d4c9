# Debug information is written compressed. Every test executable links the libraries whole with their
# debug information, and uncompressed the test build takes over 6 GB of disk; gdb and the sanitizers'
# stack traces read the compressed sections as they are.
add_compile_options($<$<CONFIG:Debug,RelWithDebInfo>:-gz>)
add_link_options($<$<CONFIG:Debug,RelWithDebInfo>:-gz>)
