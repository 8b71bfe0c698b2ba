// Text builtins: MATCHES and LIKE with and without ESCAPE, ASCII, LENGTH.
#pragma once

int rts_matches(int nargs);
int rts_notMatches(int nargs);
int rts_matchesEsc(int nargs);
int rts_notMatchesEsc(int nargs);
int rts_like(int nargs);
int rts_notLike(int nargs);
int rts_likeEsc(int nargs);
int rts_notLikeEsc(int nargs);
int rts_ascii(int nargs);
int length(int nargs);
