# The words of a session script's header lines (`#! WORD ...`, at its top),
# as the session runners (session-header.cmake) and simhost both know them:
# simhost heeds `#! args` itself and refuses a word not in this list, so a
# misspelled check is never silently dropped. What each does: the table in
# docs/simhost.md ("Session scripts in the test suite").
set(SESSION_HEADER_WORDS
  args reading scratch status env only
  transcript transcript-next transcript-not no-transcript
  file make-file make-fifo make-link)
