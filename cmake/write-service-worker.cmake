# Writes SITE_DIR/sw.js from TEMPLATE with the precached FILES (comma-separated) and a hash of
# their contents and of the template, so that every changed build gets its own cache.
# Run after the page copies and again after each link; files not built yet are left out of
# the hash until the link's run writes it.
string(REPLACE "," ";" FILES "${FILES}")
set(contents "")
set(quoted "")
foreach(file ${FILES})
  if(EXISTS ${SITE_DIR}/${file})
    file(SHA256 ${SITE_DIR}/${file} file_hash)
    string(APPEND contents "${file} ${file_hash}\n")
  endif()
  list(APPEND quoted "'${file}'")
endforeach()
file(SHA256 ${TEMPLATE} template_hash)
string(SHA256 site_hash "${contents}${template_hash}")
string(SUBSTRING ${site_hash} 0 16 SITE_HASH)
list(JOIN quoted ", " SITE_FILES)
file(READ ${TEMPLATE} template)
string(CONFIGURE "${template}" worker @ONLY)
file(WRITE ${SITE_DIR}/sw.js "${worker}")
