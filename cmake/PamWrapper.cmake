# pam_wrapper (Debian libpam-wrapper) for the tests of the login password: its preloaded
# library, its pam_matrix.so module, and libpam's own pam_faildelay.so. PAM_WRAPPER_FOUND
# says whether all three are there and can run: pam_wrapper loads its copy of libpam with
# RTLD_DEEPBIND, which AddressSanitizer's runtime refuses (it aborts the program), so the
# sanitizer build leaves these tests to the release build.
find_library(PAM_WRAPPER_LIBRARY pam_wrapper)
find_file(PAM_MATRIX_MODULE pam_matrix.so
          PATHS /usr/lib/${CMAKE_LIBRARY_ARCHITECTURE}/pam_wrapper /usr/lib/pam_wrapper
          NO_DEFAULT_PATH)
find_file(PAM_FAILDELAY_MODULE pam_faildelay.so
          PATHS /usr/lib/${CMAKE_LIBRARY_ARCHITECTURE}/security
                /lib/${CMAKE_LIBRARY_ARCHITECTURE}/security /usr/lib/security
          NO_DEFAULT_PATH)
if(PLIMORA_SANITIZE)
    set(PAM_WRAPPER_FOUND FALSE)
elseif(PAM_WRAPPER_LIBRARY AND PAM_MATRIX_MODULE AND PAM_FAILDELAY_MODULE)
    set(PAM_WRAPPER_FOUND TRUE)
else()
    set(PAM_WRAPPER_FOUND FALSE)
endif()
