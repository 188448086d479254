/*
 * Cuts an RTF byte stream into tokens: braces, control words and symbols, text runs and raw binary
 * blocks. Start fills a short queue of look-ahead tokens. The caller looks at the queue, and each
 * consumed token object goes to the back and is refilled from the stream. A character-driven state
 * machine collects one token in its buffer, and the final state, with a hashed lookup of the word,
 * then decides its id. Characters read too far go to a small put-back stack that is emptied before
 * the read buffer, so the stream itself is never rewound.
 */
#include "rtf/RtfScanner.h"
#include "rtf/RtfControlWords.h"

#include <cstring>
#include <new>

// A word's row gives its token id: RTFTOKEN_FIRSTWORD plus the row number, so "\bin" in row 70 has
// the id RTFTOKEN_FIRSTWORD + 70. Adding, removing or moving a row renumbers the words after it,
// and with them the fixed ids further down that are built from row numbers. The words are stored
// with their leading backslash, as they stand in a token's buffer.
const char* const CRtfScanner::m_pTokenTbl[] = {
    szRTFCS_HEX, szRTFCS_OPTDEST, szRTFCS_OPTHYPHEN, szRTFCS_INDEXSUBENTRY, szRTFCS_NONBRKHYPHEN,
    szRTFCW_ab, szRTFCW_absh, szRTFCW_absw, szRTFCW_acaps, szRTFCW_acf, szRTFCW_additive,
    szRTFCW_adn, szRTFCW_aenddoc, szRTFCW_aendnotes, szRTFCW_aexpnd, szRTFCW_af, szRTFCW_afs,
    szRTFCW_aftnbj, szRTFCW_aftncn, szRTFCW_aftnnalc, szRTFCW_aftnnar, szRTFCW_aftnnauc,
    szRTFCW_aftnnchi, szRTFCW_aftnnrlc, szRTFCW_aftnnruc, szRTFCW_aftnrestart, szRTFCW_aftnrstcont,
    szRTFCW_aftnsep, szRTFCW_aftnsepc, szRTFCW_aftnstart, szRTFCW_aftntj, szRTFCW_ai, szRTFCW_alang,
    szRTFCW_allprot, szRTFCW_alt, szRTFCW_annotation, szRTFCW_annotprot, szRTFCW_ansi,
    szRTFCW_aoutl, szRTFCW_ascaps, szRTFCW_ashad, szRTFCW_asterpar, szRTFCW_astrike,
    szRTFCW_atnauthor, szRTFCW_atnicn, szRTFCW_atnid, szRTFCW_atnref, szRTFCW_atntime,
    szRTFCW_atrfend, szRTFCW_atrfstart, szRTFCW_aul, szRTFCW_auld, szRTFCW_auldb, szRTFCW_aulnone,
    szRTFCW_aulw, szRTFCW_aup, szRTFCW_author, szRTFCW_b, szRTFCW_bgbdiag, szRTFCW_bgcross,
    szRTFCW_bgdcross, szRTFCW_bgdkbdiag, szRTFCW_bgdkcross, szRTFCW_bgdkdcross, szRTFCW_bgdkfdiag,
    szRTFCW_bgdkhoriz, szRTFCW_bgdkvert, szRTFCW_bgfdiag, szRTFCW_bghoriz, szRTFCW_bgvert,
    szRTFCW_bin, szRTFCW_binfsxn, szRTFCW_binsxn, szRTFCW_bkmkcolf, szRTFCW_bkmkcoll,
    szRTFCW_bkmkend, szRTFCW_bkmkpub, szRTFCW_bkmkstart, szRTFCW_blue, szRTFCW_box, szRTFCW_brdrb,
    szRTFCW_brdrbar, szRTFCW_brdrbtw, szRTFCW_brdrcf, szRTFCW_brdrdash, szRTFCW_brdrdb,
    szRTFCW_brdrdot, szRTFCW_brdrhair, szRTFCW_brdrl, szRTFCW_brdrr, szRTFCW_brdrs, szRTFCW_brdrsh,
    szRTFCW_brdrt, szRTFCW_brdrth, szRTFCW_brdrw, szRTFCW_brkfrm, szRTFCW_brsp, szRTFCW_bullet,
    szRTFCW_buptim, szRTFCW_bxe, szRTFCW_caps, szRTFCW_cb, szRTFCW_cbpat, szRTFCW_cchs,
    szRTFCW_cell, szRTFCW_cellx, szRTFCW_cf, szRTFCW_cfpat, szRTFCW_chatn, szRTFCW_chdate,
    szRTFCW_chdpa, szRTFCW_chdpl, szRTFCW_chftn, szRTFCW_chftnsep, szRTFCW_chftnsepc, szRTFCW_chpgn,
    szRTFCW_chtime, szRTFCW_clbgbdiag, szRTFCW_clbgcross, szRTFCW_clbgdcross, szRTFCW_clbgdkbdiag,
    szRTFCW_clbgdkcross, szRTFCW_clbgdkdcross, szRTFCW_clbgdkfdiag, szRTFCW_clbgdkhor,
    szRTFCW_clbgdkvert, szRTFCW_clbgfdiag, szRTFCW_clbghoriz, szRTFCW_clbgvert, szRTFCW_clbrdrb,
    szRTFCW_clbrdrl, szRTFCW_clbrdrr, szRTFCW_clbrdrt, szRTFCW_clcbpat, szRTFCW_clcfpat,
    szRTFCW_clmgf, szRTFCW_clmrg, szRTFCW_clshdng, szRTFCW_colno, szRTFCW_colortbl, szRTFCW_cols,
    szRTFCW_colsr, szRTFCW_colsx, szRTFCW_column, szRTFCW_colw, szRTFCW_comment, szRTFCW_cpg,
    szRTFCW_creatim, szRTFCW_cs, szRTFCW_ctrl, szRTFCW_cvmme, szRTFCW_cxa, szRTFCW_cxc,
    szRTFCW_cxcase, szRTFCW_cxcomment, szRTFCW_cxconf, szRTFCW_cxdict, szRTFCW_cxdouble,
    szRTFCW_cxds, szRTFCW_cxdstroke, szRTFCW_cxdstrokes, szRTFCW_cxe, szRTFCW_cxexnum, szRTFCW_cxfc,
    szRTFCW_cxff, szRTFCW_cxffadjb, szRTFCW_cxffadjl, szRTFCW_cxffadjr, szRTFCW_cxffadjt,
    szRTFCW_cxfing, szRTFCW_cxfirstln, szRTFCW_cxfixedtran, szRTFCW_cxfl, szRTFCW_cxframes,
    szRTFCW_cxfrom, szRTFCW_cxgbltable, szRTFCW_cxicol, szRTFCW_cxinc, szRTFCW_cxinclink,
    szRTFCW_cxindex, szRTFCW_cxinum, szRTFCW_cxlinenum, szRTFCW_cxlinex, szRTFCW_cxnoflines,
    szRTFCW_cxnofstrokes, szRTFCW_cxnotes, szRTFCW_cxp, szRTFCW_cxpagenum, szRTFCW_cxpartword,
    szRTFCW_cxpn, szRTFCW_cxpntable, szRTFCW_cxrev, szRTFCW_cxs, szRTFCW_cxsingle, szRTFCW_cxsnum,
    szRTFCW_cxsr, szRTFCW_cxstit, szRTFCW_cxorvodictentrydate, szRTFCW_cxorvodictflags,
    szRTFCW_cxorvods, szRTFCW_cxorvolcenter, szRTFCW_cxorvotrantim, szRTFCW_cxsystem, szRTFCW_cxt,
    szRTFCW_cxtimex, szRTFCW_cxtname, szRTFCW_cxto, szRTFCW_cxtranopt, szRTFCW_cxtranscript,
    szRTFCW_cxun, szRTFCW_cxunused, szRTFCW_cxwit, szRTFCW_da, szRTFCW_datafield, szRTFCW_deff,
    szRTFCW_defformat, szRTFCW_deflang, szRTFCW_deftab, szRTFCW_deleted, szRTFCW_dfrmtxtx,
    szRTFCW_dfrmtxty, szRTFCW_dibitmap, szRTFCW_dn, szRTFCW_do, szRTFCW_dobxcolumn,
    szRTFCW_dobxmargin, szRTFCW_dobxpage, szRTFCW_dobymargin, szRTFCW_dobypage, szRTFCW_dobypara,
    szRTFCW_doccomm, szRTFCW_doctemp, szRTFCW_dodhgt, szRTFCW_dolock, szRTFCW_dpaendhol,
    szRTFCW_dpaendl, szRTFCW_dpaendsol, szRTFCW_dpaendw, szRTFCW_dparc, szRTFCW_dparcflipx,
    szRTFCW_dparcflipy, szRTFCW_dpastarthol, szRTFCW_dpastartl, szRTFCW_dpastartsol,
    szRTFCW_dpastartw, szRTFCW_dpcallout, szRTFCW_dpcoa, szRTFCW_dpcoaccent, szRTFCW_dpcobestfit,
    szRTFCW_dpcoborder, szRTFCW_dpcodabs, szRTFCW_dpcodbottom, szRTFCW_dpcodcenter,
    szRTFCW_dpcodtop, szRTFCW_dpcolength, szRTFCW_dpcominusx, szRTFCW_dpcominusy,
    szRTFCW_dpcooffset, szRTFCW_dpcosmarta, szRTFCW_dpcotdouble, szRTFCW_dpcotright,
    szRTFCW_dpcotsingle, szRTFCW_dpcottriple, szRTFCW_dpcount, szRTFCW_dpellipse,
    szRTFCW_dpendgroup, szRTFCW_dpfillbgcb, szRTFCW_dpfillbgcg, szRTFCW_dpfillbgcr,
    szRTFCW_dpfillbggray, szRTFCW_dpfillbgpal, szRTFCW_dpfillfgcb, szRTFCW_dpfillfgcg,
    szRTFCW_dpfillfgcr, szRTFCW_dpfillfggray, szRTFCW_dpfillfgpal, szRTFCW_dpfillpat,
    szRTFCW_dpgroup, szRTFCW_dpline, szRTFCW_dplinecob, szRTFCW_dplinecog, szRTFCW_dplinecor,
    szRTFCW_dplinedado, szRTFCW_dplinedadodo, szRTFCW_dplinedash, szRTFCW_dplinedot,
    szRTFCW_dplinegray, szRTFCW_dplinehollow, szRTFCW_dplinepal, szRTFCW_dplinesolid,
    szRTFCW_dplinew, szRTFCW_dppolycount, szRTFCW_dppolygon, szRTFCW_dppolyline, szRTFCW_dpptx,
    szRTFCW_dppty, szRTFCW_dprect, szRTFCW_dproundr, szRTFCW_dpshadow, szRTFCW_dpshadx,
    szRTFCW_dpshady, szRTFCW_dptxbx, szRTFCW_dptxbxmar, szRTFCW_dptxbxtext, szRTFCW_dpx,
    szRTFCW_dpxsize, szRTFCW_dpy, szRTFCW_dpysize, szRTFCW_dragr, szRTFCW_dropcapli,
    szRTFCW_dropcapt, szRTFCW_ds, szRTFCW_dxfrtext, szRTFCW_dy, szRTFCW_edmins, szRTFCW_emdash,
    szRTFCW_emspace, szRTFCW_endash, szRTFCW_enddoc, szRTFCW_endnhere, szRTFCW_endnotes,
    szRTFCW_enspace, szRTFCW_expnd, szRTFCW_expndtw, szRTFCW_f, szRTFCW_facingp, szRTFCW_falt,
    szRTFCW_fbidi, szRTFCW_fcharset, szRTFCW_fdecor, szRTFCW_fet, szRTFCW_fi, szRTFCW_fid,
    szRTFCW_field, szRTFCW_file, szRTFCW_filetbl, szRTFCW_fldalt, szRTFCW_flddirty, szRTFCW_fldedit,
    szRTFCW_fldinst, szRTFCW_fldlock, szRTFCW_fldpriv, szRTFCW_fldrslt, szRTFCW_fmodern, szRTFCW_fn,
    szRTFCW_fnetwork, szRTFCW_fnil, szRTFCW_fontemb, szRTFCW_fontfile, szRTFCW_fonttbl,
    szRTFCW_footer, szRTFCW_footerf, szRTFCW_footerl, szRTFCW_footerr, szRTFCW_footery,
    szRTFCW_footnote, szRTFCW_formdisp, szRTFCW_formprot, szRTFCW_formshade, szRTFCW_fosnum,
    szRTFCW_fprq, szRTFCW_fracwidth, szRTFCW_frelative, szRTFCW_froman, szRTFCW_fs, szRTFCW_fscript,
    szRTFCW_fswiss, szRTFCW_ftech, szRTFCW_ftnalt, szRTFCW_ftnbj, szRTFCW_ftncn, szRTFCW_ftnil,
    szRTFCW_ftnnalc, szRTFCW_ftnnar, szRTFCW_ftnnauc, szRTFCW_ftnnchi, szRTFCW_ftnnrlc,
    szRTFCW_ftnnruc, szRTFCW_ftnrestart, szRTFCW_ftnrstcont, szRTFCW_ftnrstpg, szRTFCW_ftnsep,
    szRTFCW_ftnsepc, szRTFCW_ftnstart, szRTFCW_ftntj, szRTFCW_fttruetype, szRTFCW_fvaliddos,
    szRTFCW_fvalidhpfs, szRTFCW_fvalidmac, szRTFCW_fvalidntfs, szRTFCW_green, szRTFCW_gutter,
    szRTFCW_guttersxn, szRTFCW_header, szRTFCW_headerf, szRTFCW_headerl, szRTFCW_headerr,
    szRTFCW_headery, szRTFCW_hr, szRTFCW_hyphauto, szRTFCW_hyphcaps, szRTFCW_hyphconsec,
    szRTFCW_hyphhotz, szRTFCW_hyphpar, szRTFCW_i, szRTFCW_id, szRTFCW_info, szRTFCW_intbl,
    szRTFCW_ixe, szRTFCW_keep, szRTFCW_keepn, szRTFCW_kerning, szRTFCW_keycode, szRTFCW_keywords,
    szRTFCW_landscape, szRTFCW_lang, szRTFCW_ldblquote, szRTFCW_level, szRTFCW_li, szRTFCW_line,
    szRTFCW_linebetcol, szRTFCW_linecont, szRTFCW_linemod, szRTFCW_lineppage, szRTFCW_linerestart,
    szRTFCW_linestart, szRTFCW_linestarts, szRTFCW_linex, szRTFCW_linkself, szRTFCW_linkstyles,
    szRTFCW_lndscpsxn, szRTFCW_lquote, szRTFCW_ltrch, szRTFCW_ltrdoc, szRTFCW_ltrmark,
    szRTFCW_ltrpar, szRTFCW_ltrrow, szRTFCW_ltrsect, szRTFCW_mac, szRTFCW_macpict,
    szRTFCW_makebackup, szRTFCW_margb, szRTFCW_margbsxn, szRTFCW_margl, szRTFCW_marglsxn,
    szRTFCW_margmirror, szRTFCW_margr, szRTFCW_margrsxn, szRTFCW_margt, szRTFCW_margtsxn,
    szRTFCW_min, szRTFCW_mo, szRTFCW_nextfile, szRTFCW_nocolbal, szRTFCW_noextrasprl,
    szRTFCW_nofchars, szRTFCW_nofpages, szRTFCW_nofwords, szRTFCW_noline, szRTFCW_nosupersub,
    szRTFCW_notabind, szRTFCW_nowidctlpar, szRTFCW_nowrap, szRTFCW_numbar, szRTFCW_objalias,
    szRTFCW_objalign, szRTFCW_objautlink, szRTFCW_objclass, szRTFCW_objcropb, szRTFCW_objcropl,
    szRTFCW_objcropr, szRTFCW_objcropt, szRTFCW_objdata, szRTFCW_object, szRTFCW_objemb,
    szRTFCW_objh, szRTFCW_objicemb, szRTFCW_objlink, szRTFCW_objlock, szRTFCW_objname,
    szRTFCW_objpub, szRTFCW_objscalex, szRTFCW_objscaley, szRTFCW_objsect, szRTFCW_objsetsize,
    szRTFCW_objsub, szRTFCW_objtime, szRTFCW_objtransy, szRTFCW_objupdate, szRTFCW_objw,
    szRTFCW_operator, szRTFCW_otblrul, szRTFCW_outl, szRTFCW_page, szRTFCW_pagebb, szRTFCW_paperh,
    szRTFCW_paperw, szRTFCW_par, szRTFCW_pard, szRTFCW_pc, szRTFCW_pca, szRTFCW_pghsxn,
    szRTFCW_pgncont, szRTFCW_pgndec, szRTFCW_pgnhn, szRTFCW_pgnhnsc, szRTFCW_pgnhnsh,
    szRTFCW_pgnhnsm, szRTFCW_pgnhnsn, szRTFCW_pgnhnsp, szRTFCW_pgnlclt, szRTFCW_pgnlcrm,
    szRTFCW_pgnrestart, szRTFCW_pgnstart, szRTFCW_pgnstarts, szRTFCW_pgnucltr, szRTFCW_pgnucrm,
    szRTFCW_pgnx, szRTFCW_pgny, szRTFCW_pgwsxn, szRTFCW_phcol, szRTFCW_phmrg, szRTFCW_phpg,
    szRTFCW_picbmp, szRTFCW_picbpp, szRTFCW_piccropb, szRTFCW_piccropl, szRTFCW_piccropr,
    szRTFCW_piccropt, szRTFCW_pich, szRTFCW_pichgoal, szRTFCW_picscaled, szRTFCW_picscalex,
    szRTFCW_picscaley, szRTFCW_pict, szRTFCW_picw, szRTFCW_picwgoal, szRTFCW_plain,
    szRTFCW_pmmetafile, szRTFCW_pn, szRTFCW_pnacross, szRTFCW_pnb, szRTFCW_pncaps, szRTFCW_pncard,
    szRTFCW_pncfp, szRTFCW_pndec, szRTFCW_pnf, szRTFCW_pnfs, szRTFCW_pnhang, szRTFCW_pni,
    szRTFCW_pnindent, szRTFCW_pnlcltr, szRTFCW_pnlcrm, szRTFCW_pnlvl, szRTFCW_pnlvlblt,
    szRTFCW_pnlvlbody, szRTFCW_pnlvlcont, szRTFCW_pnnumonce, szRTFCW_pnord, szRTFCW_pnordt,
    szRTFCW_pnprev, szRTFCW_pnqc, szRTFCW_pnql, szRTFCW_pnqr, szRTFCW_pnrestart, szRTFCW_pnscaps,
    szRTFCW_pnseclvl, szRTFCW_pnsp, szRTFCW_pnstart, szRTFCW_pnstrike, szRTFCW_pntext,
    szRTFCW_pntxta, szRTFCW_pntxtb, szRTFCW_pnucltr, szRTFCW_pnucrm, szRTFCW_pnul, szRTFCW_pnuld,
    szRTFCW_pnuldb, szRTFCW_pnulnone, szRTFCW_pnulw, szRTFCW_posnegx, szRTFCW_posnegy, szRTFCW_posx,
    szRTFCW_posxc, szRTFCW_posxi, szRTFCW_posxl, szRTFCW_posxo, szRTFCW_posxr, szRTFCW_posy,
    szRTFCW_posyb, szRTFCW_posyc, szRTFCW_posyil, szRTFCW_posyt, szRTFCW_prcolbl, szRTFCW_printdata,
    szRTFCW_printim, szRTFCW_psover, szRTFCW_psz, szRTFCW_pubauto, szRTFCW_pvmrg, szRTFCW_pvpara,
    szRTFCW_pvpg, szRTFCW_qc, szRTFCW_qj, szRTFCW_ql, szRTFCW_qr, szRTFCW_rdblquote, szRTFCW_red,
    szRTFCW_resanand, szRTFCW_result, szRTFCW_revauth, szRTFCW_revbar, szRTFCW_revdttm,
    szRTFCW_revised, szRTFCW_revisions, szRTFCW_revprop, szRTFCW_revprot, szRTFCW_revtbl,
    szRTFCW_revtim, szRTFCW_ri, szRTFCW_row, szRTFCW_rquote, szRTFCW_rsltbmp, szRTFCW_rsltmerge,
    szRTFCW_rsltpict, szRTFCW_rsltrtf, szRTFCW_rslttxt, szRTFCW_rtf, szRTFCW_rtlch, szRTFCW_rtldoc,
    szRTFCW_rtlmark, szRTFCW_rtlpar, szRTFCW_rtlrow, szRTFCW_rtlsect, szRTFCW_rxe, szRTFCW_s,
    szRTFCW_sa, szRTFCW_sb, szRTFCW_sbasedon, szRTFCW_sbkcol, szRTFCW_sbkeven, szRTFCW_sbknone,
    szRTFCW_sbkodd, szRTFCW_sbkpage, szRTFCW_sbys, szRTFCW_scaps, szRTFCW_sec, szRTFCW_sect,
    szRTFCW_sectd, szRTFCW_sectnum, szRTFCW_sectunlocked, szRTFCW_shad, szRTFCW_shading,
    szRTFCW_shift, szRTFCW_sl, szRTFCW_slmult, szRTFCW_snext, szRTFCW_softcol, szRTFCW_softlheight,
    szRTFCW_softline, szRTFCW_softpage, szRTFCW_sprsspbf, szRTFCW_sprstsp, szRTFCW_stitchlower,
    szRTFCW_strike, szRTFCW_stylesheet, szRTFCW_sub, szRTFCW_subdocument, szRTFCW_subject,
    szRTFCW_super, szRTFCW_swpbdr, szRTFCW_tab, szRTFCW_tagused, szRTFCW_tb, szRTFCW_tc,
    szRTFCW_tcf, szRTFCW_tcl, szRTFCW_tcn, szRTFCW_template, szRTFCW_title, szRTFCW_titlepg,
    szRTFCW_tldot, szRTFCW_tleq, szRTFCW_tlhyph, szRTFCW_tlth, szRTFCW_tlul, szRTFCW_tqc,
    szRTFCW_tqdec, szRTFCW_tqr, szRTFCW_transmf, szRTFCW_trbrdrb, szRTFCW_trbrdrh, szRTFCW_trbrdrl,
    szRTFCW_trbrdrr, szRTFCW_trbrdrt, szRTFCW_trbrdrv, szRTFCW_trgaph, szRTFCW_trhdr,
    szRTFCW_trkeep, szRTFCW_trleft, szRTFCW_trowd, szRTFCW_trqc, szRTFCW_trql, szRTFCW_trqr,
    szRTFCW_trrh, szRTFCW_tx, szRTFCW_txe, szRTFCW_ul, szRTFCW_uld, szRTFCW_uldb, szRTFCW_ulnone,
    szRTFCW_ulw, szRTFCW_up, szRTFCW_v, szRTFCW_vern, szRTFCW_version, szRTFCW_vertalb,
    szRTFCW_vertalc, szRTFCW_vertalj, szRTFCW_vertalt, szRTFCW_wbitmap, szRTFCW_wbmbitspixel,
    szRTFCW_wbmplanes, szRTFCW_wbmwidthbytes, szRTFCW_widowctrl, szRTFCW_wmetafile,
    szRTFCW_wraptrsp, szRTFCW_xe, szRTFCW_xef, szRTFCW_yr, szRTFCW_zwj, szRTFCW_zwnj,
    szRTFCS_FORMULA, szRTFCS_NONBRKSPACE,
};
const int CRtfScanner::m_nTokenTblEntries = static_cast<int>(sizeof(m_pTokenTbl) / sizeof(m_pTokenTbl[0]));
// Ids from RTFTOKEN_FIRSTWORD up to RTFTOKEN_GROUPBEGIN belong to the table, so its length must
// fill that range exactly. This catches a missing or extra row, but not two rows that changed
// places.
static_assert(sizeof(CRtfScanner::m_pTokenTbl) / sizeof(CRtfScanner::m_pTokenTbl[0]) ==
                  RTFTOKEN_GROUPBEGIN - RTFTOKEN_FIRSTWORD,
              "the brace ids follow the last table word");

namespace {

// Equal to m_nTokenTblEntries through the assertion above, but usable as an array bound.
constexpr int kTableSize = RTFTOKEN_GROUPBEGIN - RTFTOKEN_FIRSTWORD;

// Open-addressing index over the table, built once. The table is not in strict order,
// so words are found by exact match rather than by bisection.
class CWordIndex {
public:
    // Enters the words in row order with linear probing. A word that occurred twice would be found
    // at its lower row, because the first copy takes the earlier slot on the probe path.
    CWordIndex()
    {
        // -1 marks a free slot. Row 0 is a valid entry, so zero-filled memory would not do.
        for (short& s : m_slot)
            s = -1;
        for (int i = 0; i < kTableSize; ++i) {
            const char* w = CRtfScanner::m_pTokenTbl[i];
            const int n = static_cast<int>(std::strlen(w));
            m_len[i] = static_cast<unsigned char>(n);
            unsigned h = Mix(HashOf(w, n)) & kMask;
            // Ends because the table has far fewer words than there are slots. The same free slots
            // end the search for a word that is not in the table.
            while (m_slot[h] >= 0)
                h = (h + 1) & kMask;
            m_slot[h] = static_cast<short>(i);
        }
    }

    // The start value and the multiplier in Step are those of the 32-bit FNV-1a hash. It works
    // byte by byte, so the scanner can carry it along while it reads a word and needs no second
    // pass.
    static constexpr unsigned kSeed = 2166136261u;
    static unsigned Step(unsigned h, unsigned char c) { return (h ^ c) * 16777619u; }
    // Must give the same value as calling Step from kSeed for each character in turn, backslash
    // included. The scanner builds its hash that way and compares it against slots filled with
    // this one.
    static unsigned HashOf(const char* p, int n)
    {
        unsigned h = kSeed;
        for (int i = 0; i < n; ++i)
            h = Step(h, static_cast<unsigned char>(p[i]));
        return h;
    }

    // For callers that have no hash yet. The word is given by its length and needs no terminating
    // zero.
    int Find(const char* p, int n) const { return FindHashed(p, n, HashOf(p, n)); }

    // nHash: HashOf(p, n), which the scanner builds while it reads the word.
    int FindHashed(const char* p, int n, unsigned nHash) const
    {
        // Table lengths are kept in one byte, so a longer word cannot be in the table.
        if (n <= 0 || n > 255)
            return -1;
        // The hash must go through the same Mix and mask as in the constructor, or the search
        // starts at the wrong slot.
        unsigned h = Mix(nHash) & kMask;
        for (;;) {
            const int i = m_slot[h];
            if (i < 0)
                return -1;
            // The length is compared first, so that "\b" does not match the beginning of "\bin"
            // and most other words on the probe path are passed over without reading their text.
            if (m_len[i] == n) {
                const char* w = CRtfScanner::m_pTokenTbl[i];
                int k = 0;
                while (k < n && w[k] == p[k])
                    ++k;
                if (k == n)
                    return i;
            }
            h = (h + 1) & kMask;
        }
    }

private:
    // Must stay a power of two, since kMask replaces the remainder: 4096 - 1 keeps the low 12
    // bits, and a probe past slot 4095 wraps to slot 0.
    static constexpr unsigned kSlots = 4096;
    static constexpr unsigned kMask = kSlots - 1;

    // Only the low 12 bits choose the slot, so the upper bits are folded in first to let them take
    // part in the choice.
    static unsigned Mix(unsigned h) { return h ^ (h >> 15); }

    // Row number of the word in each slot, or -1.
    short m_slot[kSlots];
    // Indexed by row, not by slot.
    unsigned char m_len[kTableSize];
};

// Built at the first lookup and shared by all scanners from then on. The language guarantees that
// a local static is initialised once, even when threads meet here.
const CWordIndex& WordIndex()
{
    static const CWordIndex index;
    return index;
}

// Character classes of the scanner's state table.
enum : unsigned char {
    // Letters are split at "f" so that one class lookup serves both purposes: a hexadecimal escape
    // accepts figures and the two hex classes, while a control word accepts the two lower-case
    // classes.
    kTab, kCrLf, kBlank, kApos, kDash, kFigure, kHexUpper, kHexLower, kUpper, kLower,
    kBackslash, kOpen, kClose, kOther
};

// Computed at compile time, one class for each byte value. Zero and the bytes from 128 up stay
// kOther, so they count as text in a text run.
struct CClassTable {
    unsigned char v[256];
    constexpr CClassTable() : v()
    {
        for (int c = 0; c < 256; ++c) {
            unsigned char k = kOther;
            if (c == '\t') k = kTab;
            else if (c == '\r' || c == '\n') k = kCrLf;
            else if (c == ' ') k = kBlank;
            else if (c == '\'') k = kApos;
            else if (c == '-') k = kDash;
            else if (c >= '0' && c <= '9') k = kFigure;
            else if (c >= 'A' && c <= 'F') k = kHexUpper;
            else if (c >= 'a' && c <= 'f') k = kHexLower;
            else if (c >= 'G' && c <= 'Z') k = kUpper;
            else if (c >= 'g' && c <= 'z') k = kLower;
            else if (c == '\\') k = kBackslash;
            else if (c == '{') k = kOpen;
            else if (c == '}') k = kClose;
            // Indexing needs a value from 0 to 255. The callers therefore test for -1 from
            // ReadChar first and use unsigned bytes.
            v[c] = k;
        }
    }
};
constexpr CClassTable kClass;

// Scanner states, numbered densely so that the reading loop dispatches through a jump table:
// the states still being read first, then the final ones.
enum : int {
    stStart,          // nothing read yet
    stText,
    stWord,           // control-word letters
    stParam,          // control-word parameter
    stBackslash,      // a backslash at the start of a token
    stWordDash,       // a "-" after control-word letters
    stHex1,           // "\'" read, first hexadecimal figure expected
    stHex2,           // second hexadecimal figure expected
    stTextBackslash,  // a backslash inside text
    stEnd,            // end of data
    stSymbol,         // control symbol
    stGroupBegin,
    stGroupEnd,
    stTab,            // a tab character
    stPar,            // a backslash before CR or LF
};

// These offsets are row numbers in m_pTokenTbl, written out by hand. When a row is inserted or
// removed before one of them, that offset must change too; the assertion on the table length does
// not check it.
constexpr int kTabId = RTFTOKEN_FIRSTWORD + 671;  // "\tab"
constexpr int kParId = RTFTOKEN_FIRSTWORD + 497;  // "\par"
constexpr int kBinId = RTFTOKEN_FIRSTWORD + 70;   // "\bin"

inline bool IsHex(unsigned char k)
{
    return k == kFigure || k == kHexUpper || k == kHexLower;
}

// Expects a character that IsHex accepted. Whatever is neither a figure nor a lower-case letter is
// taken as "A" to "F", so "9" gives 9 and both "e" and "E" give 14.
inline int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return c - 'A' + 10;
}

}  // namespace

// Returns a row number, not a token id; the caller adds RTFTOKEN_FIRSTWORD. The result is -1 for a
// null pointer, an empty word or an unknown one.
int CRtfScanner::FindTableWord(const char* pWord, int nLength)
{
    return pWord ? WordIndex().Find(pWord, nLength) : -1;
}

int CRtfScanner::LookupToken(const char* pszText, const char* const* pTable, int nCount)
{
    if (!pszText || !pTable || nCount <= 0)
        return -1;
    // The shared table goes through the hash index. A table of a caller's own is compared row by
    // row, with null rows skipped, and needs no order.
    if (pTable == m_pTokenTbl && nCount == m_nTokenTblEntries)
        return FindTableWord(pszText, static_cast<int>(std::strlen(pszText)));
    for (int i = 0; i < nCount; ++i)
        if (pTable[i] && std::strcmp(pTable[i], pszText) == 0)
            return i;
    return -1;
}

// Translates a word, written with its backslash, into the id that the scanner gives its token.
// RTFTOKEN_UNKNOWN stands for a null pointer as well as for a word outside the table.
int RtfTokenId(const char* pszWord)
{
    const int i = pszWord ? CRtfScanner::FindTableWord(pszWord, static_cast<int>(std::strlen(pszWord))) : -1;
    return i >= 0 ? RTFTOKEN_FIRSTWORD + i : RTFTOKEN_UNKNOWN;
}

// Keeps the address of the file, which must therefore outlive the scanner. Nothing is read before
// Start.
CRtfScanner::CRtfScanner(CFile& file) : m_pFile(&file)
{
}

CRtfScanner::~CRtfScanner()
{
    FreeTokenQueue();
}

// Returns null when memory is short. The token's own buffer is a separate question, so the caller
// tests GetBuffer as well.
CRtfToken* CRtfScanner::InitToken()
{
    return new (std::nothrow) CRtfToken(kTokenChars + 1);
}

void CRtfScanner::FreeToken(CRtfToken* pToken)
{
    delete pToken;
}

// Allocates the queue and its tokens but reads nothing. Returns 0, 3 when a token could not be
// made, or 4 when the queue array or the read buffer could not; after a failure there is no queue.
long CRtfScanner::InitTokenQueue()
{
    FreeTokenQueue();
    if (!m_pReadBuf)
        m_pReadBuf.reset(new (std::nothrow) unsigned char[kReadChunk]);
    m_ppTokenQueue = new (std::nothrow) CRtfToken*[kQueueSize];
    if (!m_ppTokenQueue || !m_pReadBuf) {
        delete[] m_ppTokenQueue;
        m_ppTokenQueue = nullptr;
        return 4;
    }
    // All entries are cleared before the first token is made, so that FreeTokenQueue can run over
    // the whole array if a later allocation fails. Deleting a null entry does nothing.
    for (int i = 0; i < kQueueSize; ++i)
        m_ppTokenQueue[i] = nullptr;
    for (int i = 0; i < kQueueSize; ++i) {
        CRtfToken* t = InitToken();
        if (!t || !t->GetBuffer()) {
            FreeToken(t);
            FreeTokenQueue();
            return 3;
        }
        m_ppTokenQueue[i] = t;
    }
    m_nQueueLast = kQueueSize - 1;
    return 0;
}

// May be called repeatedly, because the pointer is cleared at the end. Token pointers handed out
// by GetToken are invalid afterwards.
void CRtfScanner::FreeTokenQueue()
{
    if (!m_ppTokenQueue)
        return;
    for (int i = 0; i < kQueueSize; ++i)
        FreeToken(m_ppTokenQueue[i]);
    delete[] m_ppTokenQueue;
    m_ppTokenQueue = nullptr;
}

// Makes the queue and fills each place by reading ahead. With a stream shorter than the queue, the
// remaining places become RTFTOKEN_END, since reading at the end of data yields that token again
// and again.
long CRtfScanner::Start()
{
    long r = InitTokenQueue();
    if (r != 0) {
        // Allocation failures are reported here. Reading failures have already been reported by
        // the time ReadToken returns, so the loop below just passes them on.
        HandleError(r);
        return r;
    }
    for (int i = 0; i < kQueueSize; ++i) {
        r = ReadToken(m_ppTokenQueue[i]);
        if (r != 0)
            return r;
    }
    return 0;
}

void CRtfScanner::Stop()
{
    FreeTokenQueue();
}

// Index 0 is the next token to handle, higher ones look ahead. The result is null without a queue,
// and an index outside the queue throws. The token remains the queue's property, and its contents
// last until it is consumed, when the same object is filled with a later token.
CRtfToken* CRtfScanner::GetToken(int i) const
{
    if (!m_ppTokenQueue)
        return nullptr;
    if (i < 0 || i > m_nQueueLast)
        AfxThrowInvalidArgException();
    return m_ppTokenQueue[i];
}

long CRtfScanner::ConsumeToken(int i)
{
    if (!m_ppTokenQueue)
        return 0;
    if (i < 0 || i > m_nQueueLast)
        AfxThrowInvalidArgException();
    // Removes token i by closing the gap and reusing the object at the back: A B C with i = 0
    // becomes B C A, and A is then overwritten with the next token of the stream. No memory is
    // allocated while scanning.
    CRtfToken* t = m_ppTokenQueue[i];
    for (int j = i; j < m_nQueueLast; ++j)
        m_ppTokenQueue[j] = m_ppTokenQueue[j + 1];
    m_ppTokenQueue[m_nQueueLast] = t;
    // The result concerns the token newly read at the back, not the one just consumed.
    return ReadToken(t);
}

// Skips from the front of the queue. If a "{" stands there, everything up to and including its
// matching "}" goes; if not, a single token goes. For "{a{b}c}" the depth after each token is 1,
// 1, 2, 2, 1, 1, 0.
long CRtfScanner::ConsumeGroup()
{
    if (!m_ppTokenQueue)
        return 0;
    long long nDepth = 0;
    for (;;) {
        const int id = m_ppTokenQueue[0]->GetType();
        // The end token stays in the queue, so an unclosed group stops here and the caller still
        // sees the end of data.
        if (id == RTFTOKEN_END)
            return 0;
        if (id == RTFTOKEN_GROUPBEGIN)
            ++nDepth;
        else if (id == RTFTOKEN_GROUPEND)
            --nDepth;
        // The type was taken above because consuming overwrites the token. Braces inside binary
        // data do not disturb the count, since such bytes arrive as RTFTOKEN_BINARY.
        const long r = ConsumeToken(0);
        if (r != 0)
            return r;
        if (nDepth <= 0)
            return 0;
    }
}

// Call only when the buffer is used up, as its contents are replaced. Returns false at the end of
// data and also after a failed read.
bool CRtfScanner::FillBuffer()
{
    if (m_bEof)
        return false;
    UINT n = 0;
    try {
        n = m_pFile->Read(m_pReadBuf.get(), kReadChunk);
    } catch (CException&) {
        // The failure is only noted here, because ReadChar has no other result for it than -1.
        // ReadToken turns the flag into error 1. With n at 0 the end flag is set too, so the file
        // is not read again.
        m_bReadError = true;
        n = 0;
    }
    m_nBufPos = 0;
    m_nBufLen = n;
    if (n == 0) {
        m_bEof = true;
        return false;
    }
    return true;
}

// Returns a byte as 0 to 255, or -1 when there are no more. Returned characters come first, the
// last one put back being the first one read.
inline int CRtfScanner::ReadChar()
{
    if (m_nPutBack > 0) {
        ++m_nCharsRead;
        return m_nLastChar = m_aPutBack[--m_nPutBack];
    }
    if (m_nBufPos == m_nBufLen && !FillBuffer())
        return m_nLastChar = -1;
    ++m_nCharsRead;
    return m_nLastChar = m_pReadBuf[m_nBufPos++];
}

// Several characters must be put back in reverse order, since this is a stack. A negative value is
// ignored, so callers may pass on the -1 from the end of data.
inline void CRtfScanner::PutBackChar(int ch)
{
    // At most four characters go back at once (an unfinished escape and the character after it),
    // and the scanner reads them again before it puts any more back.
    if (ch < 0 || m_nPutBack >= static_cast<int>(sizeof(m_aPutBack)))
        return;
    m_aPutBack[m_nPutBack++] = static_cast<unsigned char>(ch);
    // Keeps m_nCharsRead equal to the position of the next character, from which the stream offset
    // of the next token is taken.
    --m_nCharsRead;
}

// Replaces a complete escape at the end of the buffer by the byte it stands for. In "caf\'e9" n is
// 7: "e" and "9" give 14 * 16 + 9 = 233, which overwrites the backslash at index 3, and the new
// length is 4. At least the four characters of the escape must be in the buffer.
void CRtfScanner::PatchHexChar(CRtfToken* pToken)
{
    char* b = pToken->m_pBuffer;
    const int n = pToken->m_nLength;
    const int v = HexValue(b[n - 2]) * 16 + HexValue(b[n - 1]);
    b[n - 4] = static_cast<char>(v);
    pToken->m_nLength = n - 3;
}

// Fills a token with the next piece of the stream: raw bytes while a "\bin" block is pending,
// otherwise a scanned token. Returns 0 or an error code that has already been shown to the user.
long CRtfScanner::ReadToken(CRtfToken* pToken)
{
    long r = m_nBinBytesLeft > 0 ? CopyIntoToken(pToken) : ReadTokenFromFile(pToken);
    // Checked before r, because a failed read looks like the end of data to the state machine,
    // which then returns 0. The flag is cleared so that the error is reported once.
    if (m_bReadError) {
        m_bReadError = false;
        HandleError(1);
        return 1;
    }
    if (r != 0)
        return r;
    // The switch to raw bytes has to happen here and not in the consumer: the queue reads ahead,
    // so the data would already be cut into tokens before anybody saw the "\bin". After "\bin5 "
    // the next five bytes are copied as they are. Without a positive parameter no block follows.
    if (pToken->GetType() == kBinId) {
        const int n = pToken->GetNumParm();
        m_nBinBytesLeft = (n != RTF_NO_PARAM && n > 0) ? n : 0;
    }
    m_nPrevId = pToken->GetType();
    return 0;
}

long CRtfScanner::CopyIntoToken(CRtfToken* pToken)
{
    pToken->Reset(m_nCharsRead);
    // One token takes at most a buffer full, so a long block arrives as several binary tokens. If
    // the buffer held 100 bytes, a block of 250 would come as 100, 100 and 50.
    const int nWant = m_nBinBytesLeft < pToken->GetBufferSize() ? m_nBinBytesLeft : pToken->GetBufferSize();
    int nGot = 0;
    while (nGot < nWant) {
        // A character put back must be delivered before the buffer is copied. This happens when no
        // blank follows the parameter of "\bin": the character that ended the number is the first
        // data byte.
        if (m_nPutBack == 0 && m_nBufPos < m_nBufLen) {
            unsigned nRun = m_nBufLen - m_nBufPos;
            if (nRun > static_cast<unsigned>(nWant - nGot))
                nRun = static_cast<unsigned>(nWant - nGot);
            std::memcpy(pToken->m_pBuffer + nGot, m_pReadBuf.get() + m_nBufPos, nRun);
            m_nBufPos += nRun;
            m_nCharsRead += nRun;
            nGot += static_cast<int>(nRun);
            continue;
        }
        // Takes a put-back character, or refills the empty buffer and returns its first byte; the
        // next turn can then copy in bulk again.
        const int c = ReadChar();
        if (c < 0)
            break;
        pToken->m_pBuffer[nGot++] = static_cast<char>(c);
    }
    pToken->m_nLength = nGot;
    // A short copy means that the stream ended inside the block. The remaining count is dropped,
    // so that the next call scans normally and finds the end.
    m_nBinBytesLeft = nGot < nWant ? 0 : m_nBinBytesLeft - nGot;
    // Not a single byte means the data was already at its end, so the token reports that and not
    // an empty block.
    pToken->SetType(nGot > 0 ? RTFTOKEN_BINARY : RTFTOKEN_END);
    m_nState = nGot > 0 ? stStart : stEnd;
    return 0;
}

// Follows the same transitions as the main loop, from the state in which the token became full. If
// "aa-12 x" is left of an over-long word, "aa-12 " is dropped and "x" is the next character read.
void CRtfScanner::SkipRestOfWord()
{
    // The token is full inside a control word: the rest of the same word is read and dropped,
    // so that an over-long word stays one (unknown) token and its tail does not become text.
    int st = m_nState;
    for (;;) {
        const int c = ReadChar();
        if (c < 0)
            return;
        const unsigned char k = kClass.v[c];
        if (st == stWord && (k == kLower || k == kHexLower))
            continue;
        if ((st == stWord || st == stWordDash || st == stParam) && k == kFigure) {
            st = stParam;
            continue;
        }
        if (st == stWord && k == kDash) {
            st = stWordDash;
            continue;
        }
        if ((st == stWord || st == stParam) && k == kBlank)
            return;  // the delimiter belongs to the word
        // The first character that cannot belong to the word starts the next token.
        PutBackChar(c);
        return;
    }
}

// Runs the state machine for one token. Each character either extends the buffer, ends the token,
// or goes back for the next one; bDone marks the last two cases where the token is complete. The
// final state is left in m_nState, and SetTokenType derives the id from it.
long CRtfScanner::ReadTokenFromFile(CRtfToken* pToken)
{
    pToken->m_nLength = 0;
    pToken->m_nId = RTFTOKEN_END;
    pToken->m_nNumParm = RTF_NO_PARAM;
    // Taken before any line breaks that are skipped ahead of the token, so the offset may lie in
    // front of its first character.
    pToken->m_nStreamOffset = m_nCharsRead;
    pToken->m_bSplit = false;
    char* const buf = pToken->m_pBuffer;
    const int cap = pToken->m_nCapacity;
    int len = 0;
    int st = stStart;
    int nEsc = 0;  // where the backslash of a pending escape stands in the buffer
    unsigned nWordHash = 0;  // hash of the control word read so far
    // -1 means that the end of the letters is not known yet. It is set when a "-" or a figure
    // follows them, or after the loop when the word has no parameter.
    m_nWordLen = -1;

    auto putBackEscape = [&](int c) {
        // Unfinished "\'" escape: the character that broke it and the escape go back to the
        // stream; text read before the escape stays a text token.
        PutBackChar(c);
        // For "ab\'4z", the "z" goes back first and then "4", "'" and the backslash, which makes
        // four characters. "ab" is returned as text, and the next token starts at the backslash
        // again.
        if (nEsc > 0) {
            for (int i = len - 1; i >= nEsc; --i)
                PutBackChar(static_cast<unsigned char>(buf[i]));
            len = nEsc;
            st = stText;
        } else {
            // Here the escape starts the token and stays in its buffer. Putting it back would make
            // the next call read the same characters and break off again without end. In stStart
            // with text in the buffer, the token becomes an unknown one.
            st = stStart;
        }
    };

    for (;;) {
        // A full text token simply ends, and the next token goes on with the rest. A control word
        // must not be cut like that, so its remainder is read first. If the figures of a parameter
        // overflow, the word before them is still looked up.
        if (len >= cap) {
            if (st == stWord || st == stParam || st == stWordDash) {
                m_nState = st;
                pToken->m_nLength = len;
                SkipRestOfWord();
            }
            break;
        }
        const int c = ReadChar();
        if (c < 0) {
            switch (st) {
            case stStart:
                // Also reached when nothing but line breaks was left.
                st = stEnd;
                break;
            case stBackslash:
            case stWordDash:
                // A lone backslash, or a word with a "-" and no figure, cannot be completed any
                // more. Back in stStart it is classified as unknown.
                st = stStart;
                break;
            case stHex1:
            case stHex2:
                putBackEscape(-1);
                break;
            case stTextBackslash:
                // The text is delivered without the trailing backslash, which the next call reads
                // on its own as an unknown token.
                PutBackChar('\\');
                --len;
                st = stText;
                break;
            default:
                // Text, a word or a parameter is complete as it stands when the data ends.
                break;
            }
            break;
        }
        const unsigned char k = kClass.v[c];
        const char ch = static_cast<char>(c);
        bool bDone = false;
        switch (st) {
        case stStart:
            switch (k) {
            case kTab: buf[len++] = ch; st = stTab; bDone = true; break;
            // Line breaks between tokens carry no meaning, so the state and the empty buffer stay
            // as they are.
            case kCrLf: break;
            case kBackslash: buf[len++] = ch; st = stBackslash; break;
            case kOpen: buf[len++] = ch; st = stGroupBegin; bDone = true; break;
            case kClose: buf[len++] = ch; st = stGroupEnd; bDone = true; break;
            default: buf[len++] = ch; st = stText; break;
            }
            break;

        case stText:
            switch (k) {
            case kTab:
            case kOpen:
            case kClose:
                PutBackChar(c);
                bDone = true;
                break;
            case kCrLf:
                // A line break inside text is dropped without ending the run: "ab", CR, LF, "cd"
                // gives the single token "abcd".
                break;
            case kBackslash:
                // Needs room for the backslash and one more character. Otherwise the full-buffer
                // test at the top of the loop would stop the token in the middle of an escape.
                if (len + 2 <= cap) {
                    nEsc = len;
                    buf[len++] = ch;
                    st = stTextBackslash;
                } else {
                    PutBackChar(c);
                    bDone = true;
                }
                break;
            default:
                buf[len++] = ch;
                // Plain text runs are copied straight from the read buffer.
                while (len < cap && m_nPutBack == 0 && m_nBufPos < m_nBufLen) {
                    const unsigned char n = m_pReadBuf[m_nBufPos];
                    const unsigned char kn = kClass.v[n];
                    if (kn == kTab || kn == kCrLf || kn == kBackslash || kn == kOpen || kn == kClose)
                        break;
                    buf[len++] = static_cast<char>(n);
                    // The run bypasses ReadChar, so the position and the count must be advanced
                    // here. It requires an empty put-back stack, because characters on it come
                    // before those in the buffer.
                    ++m_nBufPos;
                    ++m_nCharsRead;
                }
                break;
            }
            break;

        case stWord:
            switch (k) {
            case kLower:
            case kHexLower:
                buf[len++] = ch;
                // The hash must cover exactly the characters of the word, as the table's hashes
                // do. The "-" and the figures of a parameter are therefore left out.
                nWordHash = CWordIndex::Step(nWordHash, static_cast<unsigned char>(c));
                while (len < cap && m_nPutBack == 0 && m_nBufPos < m_nBufLen) {
                    const unsigned char n = m_pReadBuf[m_nBufPos];
                    if (n < 'a' || n > 'z')
                        break;
                    buf[len++] = static_cast<char>(n);
                    nWordHash = CWordIndex::Step(nWordHash, n);
                    ++m_nBufPos;
                    ++m_nCharsRead;
                }
                break;
            case kDash:
                // In "\li-720" the word length is fixed at 3, for "\li", and the rest of the
                // buffer is the parameter.
                m_nWordLen = len;
                buf[len++] = ch;
                st = stWordDash;
                break;
            case kFigure:
                // For "\cxt0:01" the word ends before the "0", which starts a text token. Longer
                // words that begin with "\cxt" are not affected, since the length must be exactly
                // 4.
                if (len == 4 && std::memcmp(buf, "\\cxt", 4) == 0) {
                    PutBackChar(c);  // the time that follows "\cxt" is text
                    bDone = true;
                } else {
                    m_nWordLen = len;
                    buf[len++] = ch;
                    st = stParam;
                }
                break;
            case kBlank:
                bDone = true;  // the delimiter is dropped
                // Only one blank belongs to the word; a second one is text.
                break;
            default:
                // Among others an upper-case letter ends a word: "\parX" gives "\par" and then the
                // text "X".
                PutBackChar(c);
                bDone = true;
                break;
            }
            break;

        case stParam:
            if (k == kFigure) {
                buf[len++] = ch;
            } else {
                if (k != kBlank)
                    PutBackChar(c);
                bDone = true;
            }
            break;

        case stBackslash:
            switch (k) {
            // With CR LF after the backslash, the CR completes this token and the LF is skipped at
            // the start of the next one.
            case kCrLf: buf[len++] = ch; st = stPar; bDone = true; break;
            case kApos: buf[len++] = ch; nEsc = 0; st = stHex1; break;
            case kFigure:
            case kHexUpper:
            case kUpper:
                // Control words start with a lower-case letter. "\A" becomes an unknown token
                // holding the backslash alone, followed by the text "A".
                PutBackChar(c);
                st = stStart;
                bDone = true;
                break;
            case kHexLower:
            case kLower:
                buf[len++] = ch;
                // The backslash is hashed first because the table words begin with it.
                nWordHash = CWordIndex::Step(CWordIndex::Step(CWordIndex::kSeed, '\\'), static_cast<unsigned char>(c));
                st = stWord;
                break;
            case kBackslash:
                st = stText;  // an escaped backslash is text; one of the two stays
                break;
            case kOpen:
            case kClose:
                // The brace takes the place of the backslash, so the text holds the character
                // itself, and the token does not count as the start or end of a group.
                buf[len - 1] = ch;
                st = stText;
                break;
            default:  // tab, blank, "-" and any other character: a control symbol
                buf[len++] = ch;
                st = stSymbol;
                bDone = true;
                break;
            }
            break;

        case stWordDash:
            if (k == kFigure) {
                buf[len++] = ch;
                st = stParam;
            } else {
                // "\b-x" becomes an unknown token holding "\b-", and "x" is read again as text.
                PutBackChar(c);
                st = stStart;
                bDone = true;
            }
            break;

        case stHex1:
        case stHex2:
            if (IsHex(k)) {
                buf[len++] = ch;
                if (st == stHex2) {
                    // PatchHexChar works on the token's own length, so the local len is stored
                    // before the call and fetched back after it. The decoded byte is text, and the
                    // run goes on behind it.
                    pToken->m_nLength = len;
                    PatchHexChar(pToken);
                    len = pToken->m_nLength;
                    st = stText;
                } else {
                    st = stHex2;
                }
            } else {
                putBackEscape(c);
                bDone = true;
            }
            break;

        case stTextBackslash:
            switch (k) {
            case kBackslash:
                st = stText;
                break;
            case kOpen:
            case kClose:
                buf[len - 1] = ch;
                st = stText;
                break;
            case kApos:
                // The backslash is already counted in len; the apostrophe and two figures need
                // three more places. If they do not fit, the text ends here and the whole escape
                // is read again at the start of the next token.
                if (len + 3 <= cap) {
                    buf[len++] = ch;
                    st = stHex1;
                    break;
                }
                [[fallthrough]];
            default:  // text break: the backslash starts the next token
                // The character goes back before the backslash, so that the backslash is read
                // first: "ab\par" gives the text "ab" and then the control word.
                PutBackChar(c);
                PutBackChar('\\');
                --len;
                st = stText;
                bDone = true;
                break;
            }
            break;

        // Reached only if a final state was set without bDone, which no transition above does. A
        // new state needs a case here or must end the token.
        default:
            pToken->m_nLength = len;
            m_nState = st;
            HandleError(2);
            return 2;
        }
        if (bDone)
            break;
    }
    // SetTokenType reads the length, the state, the word length and the hash from these fields, so
    // all of them must be stored before it is called.
    pToken->m_nLength = len;
    m_nState = st;
    if (st == stWord)
        m_nWordLen = len;
    m_nWordHash = nWordHash;
    SetTokenType(pToken);
    return 0;
}

// Turns the final state into a token id. The states that broke off (stStart with text in the
// buffer, or stWordDash) give RTFTOKEN_UNKNOWN, and so does a word or symbol missing from the
// table.
void CRtfScanner::SetTokenType(CRtfToken* pToken)
{
    int id = RTFTOKEN_UNKNOWN;
    switch (m_nState) {
    case stStart:
    case stWordDash:
        id = RTFTOKEN_UNKNOWN;
        break;
    case stEnd:
        id = RTFTOKEN_END;
        break;
    case stText:
        id = RTFTOKEN_TEXT;
        break;
    case stSymbol: {
        // A control symbol is the backslash and one character, stored in the table in that form.
        const int i = pToken->m_nLength == 2 ? FindTableWord(pToken->m_pBuffer, 2) : -1;
        id = i >= 0 ? RTFTOKEN_FIRSTWORD + i : RTFTOKEN_UNKNOWN;
        break;
    }
    case stWord:
    case stParam: {
        // The word's length and hash come from the reading of this token when it set them.
        const bool bKnown = m_nWordLen >= 0;
        const int n = bKnown ? m_nWordLen : pToken->GetCtrlWordLength();
        int i = -1;
        // Words longer than kMaxCtrlWord are not looked up and stay unknown.
        if (n <= CRtfToken::kMaxCtrlWord)
            i = bKnown ? WordIndex().FindHashed(pToken->m_pBuffer, n, m_nWordHash)
                       : FindTableWord(pToken->m_pBuffer, n);
        id = i >= 0 ? RTFTOKEN_FIRSTWORD + i : RTFTOKEN_UNKNOWN;
        break;
    }
    case stGroupBegin:
        id = RTFTOKEN_GROUPBEGIN;
        break;
    case stGroupEnd:
        id = RTFTOKEN_GROUPEND;
        break;
    case stTab:
        // A raw tab character gets the id of "\tab", and below a backslash before a line break
        // gets that of "\par". The consumer thus handles both spellings alike, although the buffer
        // holds different characters.
        id = kTabId;
        break;
    case stPar:
        id = kParId;
        break;
    default:
        id = RTFTOKEN_UNKNOWN;
        break;
    }
    pToken->SetType(id);
}

// Shows the message box and returns; the caller still has to pass the code on. Codes 1 and 2 are
// reported while reading a token, 3 and 4 by Start.
void CRtfScanner::HandleError(long nCode)
{
    AfxMessageBox(GetErrorText(nCode), MB_OK);
}

CString CRtfScanner::GetErrorText(long nCode)
{
    switch (nCode) {
    case 1:
        return "The scanner encountered an error while reading the stream.";
    case 2:
        return "The scanner's state machine incorrectly processed a state.";
    case 3:
        return "Not enough memory to allocate the scanner's token(s).";
    case 4:
        return "Not enough memory to allocate the scanner's token queue.";
    default: {
        CString s;
        // "%d" takes an int, while nCode is a long and may be wider, hence the cast.
        s.Format("Undefined Scanner Error (%d)", static_cast<int>(nCode));
        return s;
    }
    }
}
