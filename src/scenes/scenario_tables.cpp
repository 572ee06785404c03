// The program's words: every scene text, the sound-effect file names and the availability of
// the collection's items, filled once at start-up by plain assignments.
//
// Texts use the renderer's code language: "Ｃn" colour n, "Ｓdddd" play sound dddd, "Ｑ" stop
// the sound, "#" line break, "＠" the quotation mark. A line takes at most four rows of 22
// cells in the message window, and its fourth row stops short of the advance button. The
// renderer wraps a row after 22 cells wherever it is, so the words are chosen for Japanese
// line-breaking: no row starts with closing punctuation, "ー" or a small kana, and none ends
// with an opening bracket (the notices and messages the scenes rely on stand as they are).
#include "app/form.h"

namespace zel {

void Form::メインデータ展開() {
  SoundNameTable[0] = "Decision.wav";
  SoundNameTable[1] = "select.wav";
  SoundNameTable[2] = "Buzzer.wav";
  SoundNameTable[3] = "footsteps.wav";
  SoundNameTable[4] = "unlock.wav";
  SoundNameTable[5] = "dooropen.wav";
  SoundNameTable[6] = "surprise.wav";
  SoundNameTable[7] = "liquid.wav";
  SoundNameTable[8] = "explosion.wav";
  SoundNameTable[9] = "failrue.wav";
  SoundNameTable[99] = "Title.wav";

  シナリオデータ();
  近日公開設定();
  クレジットデータ();
}

// The texts are kept one entry per source line, as a script is read; the formatter would cut
// them apart.
// clang-format off

void Form::シナリオデータ() {
  ミルテシナリオ();

  // Scenario 1: the story. Black screen up to line 17, then the little devil in her room
  // (lines 18-26), then the two of them set free (lines 27-43).
  ScenarioTable[1][0] = "勇者：……真っ暗だ。この塔のてっぺんに、モンスターにさらわれた女の子がいるはずなんだが。";
  ScenarioTable[1][1] = "Ｓ0008（ズガーン！）";
  ScenarioTable[1][2] = "Ｑモンスター：ギャァァァァァァァ！！！";
  ScenarioTable[1][3] = "勇者：暗がりから飛びかかってくるとは、ひきょうなやつめ！　だが、俺の魔法のほうが早かったな。";
  ScenarioTable[1][4] = "モンスター：グググ……人間め、何をしにこの塔へ来た。";
  ScenarioTable[1][5] = "勇者：決まっている。お前が閉じ込めた女の子を助けに来たんだ！";
  ScenarioTable[1][6] = "モンスター：女の子だと？　……ま、待て、お前は何か勘違いをしておる。";
  ScenarioTable[1][7] = "勇者：問答無用！　もう一発くらいたいのか？";
  ScenarioTable[1][8] = "モンスター：ひいっ、わかった、わかった！　部屋の鍵ならここにある、持っていけ！";
  ScenarioTable[1][9] = "モンスター：だが、どうなっても知らんぞ。あの部屋にいるのは、とんでもないやつなんだ……。";
  ScenarioTable[1][10] = "勇者：脅しには乗らないぞ。お前はそこでおとなしくしていろ。";
  ScenarioTable[1][11] = "Ｓ0003（コツコツコツ）";
  ScenarioTable[1][12] = "Ｑ勇者：ドアがあるぞ。";
  ScenarioTable[1][13] = "勇者：ずいぶん頑丈な扉だな。鍵穴が一つ……先ほどの鍵が合いそうだ。";
  ScenarioTable[1][14] = "勇者：中は静かだ。まさか、もう手遅れなんてことは……。";
  ScenarioTable[1][15] = "勇者：いや、考えるのはあとだ。待っていろ、今助けてやるからな！";
  ScenarioTable[1][16] = "Ｓ0004（ガチャリ）";
  ScenarioTable[1][17] = "Ｓ0005（ギィィィ……）";
  ScenarioTable[1][18] = "Ｓ0006女の子：ひゃあっ！？　だ、だれっ！？";
  ScenarioTable[1][19] = "勇者：驚かせてすまない。助けに来たんだ、もう大丈夫……って、その角としっぽは……？";
  ScenarioTable[1][20] = "女の子：えへへ……見てのとおり、あたし、小悪魔なの。";
  ScenarioTable[1][21] = "勇者：小悪魔！？　じゃあ、モンスターにさらわれた女の子っていうのは……。";
  ScenarioTable[1][22] = "女の子：さらわれたんじゃないよ。いたずらのしすぎで、ここに閉じ込められちゃったの。";
  ScenarioTable[1][23] = "女の子：あのモンスターはこの塔の番人さん。番人さんのケーキをつまみ食いしたら、すっごく怒られて……。";
  ScenarioTable[1][24] = "勇者：……つまり俺は、何も悪くない番人をふっ飛ばして、いたずらっ子を逃がしに来たわけか。";
  ScenarioTable[1][25] = "Ｓ0007女の子：あっ！　さっき驚いた拍子に、ポケットの薬びんが割れてる！　足かせにかかった！";
  ScenarioTable[1][26] = "Ｓ0004（カチャン）";
  ScenarioTable[1][27] = "女の子：やったあ、足かせが外れた！　あの薬、なんでも開けちゃう魔法の薬だったんだ！";
  ScenarioTable[1][28] = "勇者：そんな薬を持っていたなら、自分で出られたんじゃないのか？";
  ScenarioTable[1][29] = "女の子：いたずら用に集めた薬だもん。どれが何の薬か、あたしにもわかんないの。";
  ScenarioTable[1][30] = "勇者：……とんでもないやつ、という番人の言葉が、少しわかった気がする。";
  ScenarioTable[1][31] = "女の子：ねえ勇者さん、助けてくれたお礼に、あたしの魔法を見せてあげる！";
  ScenarioTable[1][32] = "勇者：いや、いい。嫌な予感しかしない。";
  ScenarioTable[1][33] = "女の子：遠慮しないで！　空を飛ぶ魔法で、塔のてっぺんから一緒におさんぽしよ！";
  ScenarioTable[1][34] = "女の子：いくよー、えいっ！";
  ScenarioTable[1][35] = "Ｓ0009（ぷすん……）";
  ScenarioTable[1][36] = "女の子：……あれ？　しっぽから煙しか出ない。";
  ScenarioTable[1][37] = "勇者：よかった……本当によかった……。";
  ScenarioTable[1][38] = "モンスター：おーい、無事か！　……なんだ、その子と仲良くなったのか。";
  ScenarioTable[1][39] = "勇者：番人さん、さっきはすまなかった。まさかこんな事情だとは思わなくて。";
  ScenarioTable[1][40] = "モンスター：わかればいい。その子はお前が面倒を見てくれ。わしの胃はもう限界だ。";
  ScenarioTable[1][41] = "女の子：えっ、じゃあ、あたし勇者さんと一緒に旅ができるの？";
  ScenarioTable[1][42] = "勇者：……ケーキのつまみ食いは禁止だぞ。";
  ScenarioTable[1][43] = "女の子：はーい！　これからよろしくね、勇者さん！";
  ScenarioTable[1][44] = "終わり";

  // Scenario 2: the story for grown-ups. Black screen up to line 4, then the demon at the top of
  // the tower; the music turns to the nightmare when the sword fails (line 26).
  ScenarioTable[2][0] = "勇者：この塔の最上階に、村の娘をさらった悪魔が棲んでいる。……ここで、終わりにする。";
  ScenarioTable[2][1] = "Ｓ0003（コツ、コツ、コツ……）";
  ScenarioTable[2][2] = "Ｑ女性：……来てはいけません。どうか、このまま引き返して。";
  ScenarioTable[2][3] = "Ｓ0005（ギィィィ……）";
  ScenarioTable[2][4] = "勇者：扉がひとりでに開いた……。招かれているということか。";
  ScenarioTable[2][5] = "悪魔：ようこそ、勇者よ。長い階段だったろう。";
  ScenarioTable[2][6] = "勇者：貴様が村の娘をさらった悪魔か。彼女を返してもらうぞ。";
  ScenarioTable[2][7] = "悪魔：さらった？　人聞きの悪いことを言う。この女は、自分の足でここへ来たのだ。";
  ScenarioTable[2][8] = "女性：……本当です。私が、自分でこの悪魔を呼び出したのです。";
  ScenarioTable[2][9] = "勇者：なぜだ。なぜ、そんなことを。";
  ScenarioTable[2][10] = "女性：三年続いた日照りで、村の畑は枯れ、幼い子から倒れていきました。";
  ScenarioTable[2][11] = "女性：祈っても、雨は降らなかった。だから私は古い本に書かれた呪文を唱えたのです。";
  ScenarioTable[2][12] = "悪魔：私は雨を降らせ、村は救われた。その代価に、この女の残りの時をもらい受けた。それだけのことだ。";
  ScenarioTable[2][13] = "勇者：残りの時……？";
  ScenarioTable[2][14] = "悪魔：ここで私に仕え、一日ごとに故郷の記憶を一つずつ手放していく。それが契約だ。";
  ScenarioTable[2][15] = "女性：もう、母の声も思い出せません。……それでいいのです。村が生きているのなら。";
  ScenarioTable[2][16] = "勇者：いいわけがあるか！　村のみんなは、今もあなたの帰りを待っているんだぞ！";
  ScenarioTable[2][17] = "女性：……待って、いる？";
  ScenarioTable[2][18] = "悪魔：余計なことを。契約は結ばれた。人間ひとりの剣で覆るものではない。";
  ScenarioTable[2][19] = "勇者：覆るかどうか、試してやる！";
  ScenarioTable[2][20] = "悪魔：愚かだな。だが、嫌いではない。来るがいい、勇者よ。";
  ScenarioTable[2][21] = "勇者：はあああっ！";
  ScenarioTable[2][22] = "悪魔：速い。だが、軽い。迷いのある剣だ。";
  ScenarioTable[2][23] = "勇者：迷いなどない！　彼女を連れて帰る、それだけだ！";
  ScenarioTable[2][24] = "悪魔：ならば教えてやろう。契約の守りは、結んだ者の心でしか破れぬ。";
  ScenarioTable[2][25] = "勇者：これで、最後だっ！";
  ScenarioTable[2][26] = "Ｓ0009勇者：剣が……弾かれた……！？";
  ScenarioTable[2][27] = "悪魔：言ったはずだ。契約の守りは、剣では破れぬと。……さあ、次はお前の記憶をもらおうか。";
  ScenarioTable[2][28] = "女性：……もう、やめてください。その人は、私を迎えに来てくれただけです。";
  ScenarioTable[2][29] = "女性：悪魔よ。雨の代わりに差し出した私の時を返してもらいます。村のことは、私たちで何とかします。";
  ScenarioTable[2][30] = "Ｓ0009悪魔：……呪いが、ほどけていく。自ら契約を捨てたか、人間。雨が恋しくなれば、また呼ぶがいい。";
  ScenarioTable[2][31] = "女性：帰りましょう、勇者さま。……母の声を、もう一度聞きたいのです。";
  ScenarioTable[2][32] = "終わり";
}

void Form::ミルテシナリオ() {
  // Greeting: introduction, news of the maker, the long talk (lines 0-55), farewell, end.
  ScenarioTable[0][0] = "Ｃ7ミルテ：よくぞ来た、諸君！　吾輩はミルテ。この作品の案内役を務める、魔界の大魔導師じゃ。";
  ScenarioTable[0][1] = "ミルテ：今日は特別に、魔界からはるばる出向いてやったのじゃ。ありがたく思うがよいぞ。";
  ScenarioTable[0][2] = "ミルテ：さて、まずは作者ケスランの近況を伝えておこう。";
  ScenarioTable[0][3] = "ミルテ：ケスランめ、この第１巻を出したあとも毎晩遅くまで続きの台本と格闘しておるぞ。";
  ScenarioTable[0][4] = "ミルテ：コレクションの空いた枠も、順に埋めていくと言っておった。吾輩が見張っておるから安心せい。";
  ScenarioTable[0][5] = "ミルテ：これは『ゼルマナ』第１巻。魔界の小悪魔たちの物語を集めた作品集じゃ。";
  ScenarioTable[0][6] = "ミルテ：一枚の絵と音楽と、ちょっとした物語。それを一つずつ味わってもらう趣向じゃ。";
  ScenarioTable[0][7] = "ミルテ：ふふん、地味だと思ったか？　甘いぞ。小さな物語ほど、あとを引くものなのじゃ。";
  ScenarioTable[0][8] = "ミルテ：まだ第１巻じゃから、収めた話は少なめじゃ。だが、これから少しずつ増えていくぞ。";
  ScenarioTable[0][9] = "ミルテ：つまり諸君は、記念すべき最初の読者というわけじゃ。光栄に思うがよい。";
  ScenarioTable[0][10] = "ミルテ：では、この作品の主役を紹介しよう。魔界に住む（小）悪魔たちじゃ。";
  ScenarioTable[0][11] = "ミルテ：小悪魔というのは、悪魔の子どものようなものでな。角もしっぽも、まだ小さい。";
  ScenarioTable[0][12] = "ミルテ：いたずら好きで、わがままで、寂しがり屋。手がかかることこの上ないぞ。";
  ScenarioTable[0][13] = "ミルテ：吾輩はあやつらのお目付け役でな。毎日あちこちで騒ぎを起こされて、大変なのじゃ。";
  ScenarioTable[0][14] = "ミルテ：昨日など、吾輩の大事な帽子が、いつの間にかカエルの巣になっておった。";
  ScenarioTable[0][15] = "ミルテ：……笑いごとではないぞ。あれは三百年ものの帽子なのじゃ。";
  ScenarioTable[0][16] = "ミルテ：それでもな、あやつらには妙に憎めんところがある。そこが困りものよ。";
  ScenarioTable[0][17] = "ミルテ：そんな小悪魔たちの姿を、一人ずつブロマイドにしたのが、この作品の自慢じゃ。";
  ScenarioTable[0][18] = "ミルテ：物語を見れば、ブロマイドのあの子がどんな子なのか、きっとわかるはずじゃぞ。";
  ScenarioTable[0][19] = "ミルテ：それから、大人向けの物語もある。年上の悪魔たちが出てくる、少し暗い話じゃ。";
  ScenarioTable[0][20] = "ミルテ：怖い話が苦手な者は、心して見るのじゃぞ。吾輩は止めはせんがな。";
  ScenarioTable[0][21] = "ミルテ：さて、ここからが大事な話じゃ。この作品の動かし方を教えてやろう。";
  ScenarioTable[0][22] = "ミルテ：使うのはキーボードだけ。上下左右の矢印キーと、エンターキーと、シフトキーじゃ。";
  ScenarioTable[0][23] = "ミルテ：矢印キーで選んで、エンターキーで決める。シフトキーは、一つ前に戻るときに使うぞ。";
  ScenarioTable[0][24] = "ミルテ：吾輩の話や物語を進めるときも、キーを押せばよい。エンターキーが無難じゃな。";
  ScenarioTable[0][25] = "ミルテ：この話が終わると、メインメニューが出てくる。絵の描かれた札が四枚並んでおるぞ。";
  ScenarioTable[0][26] = "ミルテ：左右の矢印キーで札を選ぶと、その札の色が反転する。それが今選んでおる札じゃ。";
  ScenarioTable[0][27] = "ミルテ：一番左の札は物語のコレクションじゃ。まずはここから見るのがよかろう。";
  ScenarioTable[0][28] = "ミルテ：左から二番目の札は、大人向けのコレクション。先ほど話した、少し暗い物語じゃな。";
  ScenarioTable[0][29] = "ミルテ：三番目の札は、おまけのメニューに続いておる。これは後で詳しく話そう。";
  ScenarioTable[0][30] = "ミルテ：一番右の札は、スタッフロール。この作品を作った者たちの名が流れるぞ。";
  ScenarioTable[0][31] = "ミルテ：コレクションを開くと、六つの枠が三つずつ二段に並んでおる。一つ一つが物語じゃ。";
  ScenarioTable[0][32] = "ミルテ：こちらは上下左右の矢印キーで選んで、エンターキーで物語を始めるのじゃ。";
  ScenarioTable[0][33] = "ミルテ：シフトキーを押せば、メインメニューに戻る。迷ったときはシフトキーじゃぞ。";
  ScenarioTable[0][34] = "ミルテ：今見られるのは１番の物語だけじゃ。ほかの枠には「近日公開！」と出ておるはず。";
  ScenarioTable[0][35] = "ミルテ：そこを選んでも、吾輩が出てきて待つように言うだけじゃ。気長に待つがよい。";
  ScenarioTable[0][36] = "ミルテ：物語が始まったら、一言ずつキーを押して読み進めるのじゃ。急ぐ必要はないぞ。";
  ScenarioTable[0][37] = "ミルテ：ちなみに、物語は途中でやめられん。最後まで見届けるのが、読者の務めじゃ。";
  ScenarioTable[0][38] = "ミルテ：物語を最後まで見ると、コレクションの画面に戻ってくるぞ。";
  ScenarioTable[0][39] = "ミルテ：さて、おまけのメニューじゃ。こちらには札が三枚並んでおる。";
  ScenarioTable[0][40] = "ミルテ：左の札を選ぶと、吾輩のこの話をもう一度聞ける。ありがたい話じゃからな。";
  ScenarioTable[0][41] = "ミルテ：まん中の札は、吾輩の講座じゃ。人工知能で絵を作る方法を教えてやるぞ。";
  ScenarioTable[0][42] = "ミルテ：右の札は、吾輩からのプレゼントじゃ。（小）悪魔たちのブロマイドを分けてやろう。";
  ScenarioTable[0][43] = "ミルテ：おまけのメニューでシフトキーを押せばメインメニューに戻るぞ。";
  ScenarioTable[0][44] = "ミルテ：ただしじゃ。スタッフロールと講座とプレゼントは、物語を一つ見るまでお預けじゃ。";
  ScenarioTable[0][45] = "ミルテ：物語を知る前に舞台裏を見てしまうと、白けるからな。吾輩の親心じゃ。";
  ScenarioTable[0][46] = "ミルテ：物語を一つ最後まで見れば、吾輩がそれを覚えておく。次からはいつでも選べるぞ。";
  ScenarioTable[0][47] = "ミルテ：やめたいときは、ウインドウを閉じればよい。見終えた物語は忘れんから安心せい。";
  ScenarioTable[0][48] = "ミルテ：……ふう、しゃべりすぎてのどが渇いたな。魔界の紅茶でも飲みたいところじゃ。";
  ScenarioTable[0][49] = "ミルテ：ん？　吾輩の話が長い、じゃと？　大事なことは何度言ってもよいのじゃ。";
  ScenarioTable[0][50] = "ミルテ：それに、こうして諸君と話すのを、吾輩もちょっと楽しみにしておったのでな。";
  ScenarioTable[0][51] = "ミルテ：……今のは聞かなかったことにせい。よいな？";
  ScenarioTable[0][52] = "ミルテ：最後にもう一度言っておくぞ。選ぶのは矢印キー、決めるのはエンター、戻るのはシフトじゃ。";
  ScenarioTable[0][53] = "ミルテ：これさえ覚えておけば、魔界で迷子になることはない。たぶんな。";
  ScenarioTable[0][54] = "ミルテ：では、いよいよ小悪魔たちに会いに行くがよい。あやつらも諸君を待っておるぞ。";
  ScenarioTable[0][55] = "ミルテ：物語を見終えたら、また吾輩のところにも顔を出すのじゃぞ。";
  ScenarioTable[0][56] = "ミルテ：では諸君、今日はここらでさらばじゃ。また会おうぞ！";
  ScenarioTable[0][57] = "終わり";

  // Coming-soon and spoiler-guard notices.
  ScenarioTable[0][58] = "Ｃ7ミルテ：諸君もあわてもんじゃな。";
  ScenarioTable[0][59] = "ミルテ：Ｃ6近日公開Ｃ7のはずなのに。";
  ScenarioTable[0][60] = "ミルテ：ケスランも土日祝日を返上してでも、（小）悪魔達の台本を書いてくれるそうだから、";
  ScenarioTable[0][61] = "ミルテ：期待してＣ3待っててくれ。";
  ScenarioTable[0][62] = "ミルテ：このゲームをダウンロードしてくれたのはいいが、Ｃ5エピソードＣ7をＣ3一切見ないでＣ7おまけを使おうとしているな？";
  ScenarioTable[0][63] = "ミルテ：Ｃ5ネタバレＣ2で白けるＣ7からおまけはお預けだ。";
  ScenarioTable[0][64] = "ミルテ：せめてＣ5ブロマイドのコピーＣ7とＣ5クレジットＣ7を使えるようになるまでＣ2身を改めるんじゃＣ7！";
  ScenarioTable[0][65] = "ミルテ：じゃあな！";

  // Portrait-card copy: introduction, prompt, completion.
  ScenarioTable[0][66] = "Ｃ7ミルテ：最後に諸君にプレゼントじゃ。";
  ScenarioTable[0][67] = "ミルテ：取り外し可能なメディアに魔界の（小）悪魔たちのブロマイドをコピーしてやる。";
  ScenarioTable[0][68] = "ミルテ：準備が出来たら、エンターキーで打ってくれ。#音楽もコピー中には止めさせてもらうぞ。";
  ScenarioTable[0][69] = "Ｃ7ミルテ：コピー完了じゃ。";

  // Advice on using the copied cards (line 70 stays empty).
  ScenarioTable[0][71] = "ミルテ：コピーしたのは、（小）悪魔たちのブロマイド二十九枚じゃ。どれもPNGという形式の絵になっておる。";
  ScenarioTable[0][72] = "ミルテ：パソコンの壁紙にするもよし、印刷して部屋に飾るもよし。好きに眺めてやってくれ。";
  ScenarioTable[0][73] = "ミルテ：講座で教えたサイトに見本として読み込ませれば、あやつらの新しい絵も作れるぞ。";
  ScenarioTable[0][74] = "ミルテ：ただし、勝手に配ったり売ったりするのはいかん。諸君が楽しむ分にとどめるのじゃ。";
  ScenarioTable[0][75] = "ミルテ：友達に見せるときは、この作品のことも教えてやってくれ。ケスランが喜ぶからな。";
  ScenarioTable[0][76] = "ミルテ：それから、メディアを抜く前には、きちんと取り外しの操作をするのじゃぞ。";
  ScenarioTable[0][77] = "ミルテ：せっかくのブロマイドが壊れては、小悪魔たちが泣くからな。";

  // Portrait-card copy: failures.
  ScenarioTable[0][78] = "ミルテ：取り外し可能なメディアが挿さっていないぞ。";
  ScenarioTable[0][79] = "ミルテ：取り外し可能なメディアが書き込み禁止になっているぞ。";
  ScenarioTable[0][80] = "ミルテ：取り外し可能なメディアの残容量が足らんぞ。";
  ScenarioTable[0][81] = "ミルテ：メディアを差し替えてくれ。#エンター＝続ける　シフト＝あきらめる";
  ScenarioTable[0][82] = "ミルテ：何だかんだでコピーに失敗したな。";

  // Lecture on making pictures with an image-generation web site.
  ScenarioTable[0][83] = "Ｃ7ミルテ：よく来たな！　今日は吾輩が、Ｃ6人工知能で絵を作る方法Ｃ7を教えてやろう。";
  ScenarioTable[0][84] = "ミルテ：近ごろは、言葉で注文するだけで絵を描いてくれるサイトがあるのじゃ。";
  ScenarioTable[0][85] = "ミルテ：絵が苦手な者でも、小悪魔たちの新しい絵が作れる。まったく、便利な世の中になったものよ。";
  ScenarioTable[0][86] = "ミルテ：吾輩の推薦AI画像生成サイトは、#Ｃ5" + QuoteMark + "ゆめみる絵筆＠じゃ。";
  ScenarioTable[0][87] = "ミルテ：絵の大きさは736×544にせよ。この作品の画面と、ちょうど同じ大きさじゃぞ。";
  ScenarioTable[0][88] = "ミルテ：入力欄に、描いてほしいものを言葉で書く。この言葉を「プロンプト」と呼ぶのじゃ。";
  ScenarioTable[0][89] = "ミルテ：言葉は短く区切って並べるとよい。吾輩のおすすめは、この二つじゃ。";
  ScenarioTable[0][90] = "ミルテ：Ｃ3＠小悪魔の女の子" + QuoteMark + "Ｃ7，#Ｃ3" + QuoteMark + "水彩画風＠Ｃ7じゃ。";
  ScenarioTable[0][91] = "ミルテ：Ｃ5描いてほしくないものＣ7を書く欄があるなら、「指が多い」などと書いておくとよいぞ。";
  ScenarioTable[0][92] = "ミルテ：気に入らなければ、Ｃ6何度でも作り直すＣ7のじゃ。#同じ言葉でも、毎回ちがう絵が出てくるぞ。";
  ScenarioTable[0][93] = "ミルテ：ただし、Ｃ2実在の人物Ｃ7やＣ2よその作品のキャラクターＣ7を描かせるのはいかんぞ。";
  ScenarioTable[0][94] = "ミルテ：サイトの規約も、Ｃ2必ず読んでおくＣ7こと。絵の使い道に決まりがある場合もあるからな。";
  ScenarioTable[0][95] = "ミルテ：できた絵は名前をつけて保存しておけ。気に入ったプロンプトも書き留めておくのじゃ。";
  ScenarioTable[0][96] = "ミルテ：おまけのブロマイドを見本にすれば、小悪魔たちの雰囲気に近づけやすいぞ。";
  ScenarioTable[0][97] = "ミルテ：もっとも、人工知能は小悪魔のしっぽの数を、ときどき間違えるがな。";
  ScenarioTable[0][98] = "ミルテ：……しっぽが二本あるのも、まあ、それはそれでかわいいかもしれん。";
  ScenarioTable[0][99] = "ミルテ：習うより慣れろじゃ。まずは一枚、作ってみるがよい。";
  ScenarioTable[0][100] = "ミルテ：以上で吾輩の講座はおしまいじゃ。最後までよく聞いておったな、感心感心。";

  // Portrait-card copy: more failures, giving up, copy in progress.
  ScenarioTable[0][101] = "ミルテ：Ｃ6対応できんディスクＣ7がＣ2差し込まれているＣ7ぞ。";
  ScenarioTable[0][102] = "ミルテ：Ｃ6同じ名前のファイルが存在している上Ｃ7、Ｃ6読み込み専用の属性Ｃ2が施されているＣ7ぞ。";
  ScenarioTable[0][103] = "ミルテ：Ｃ6転送先がＣ2認識されないＣ7くらい、Ｃ6設定ファイルがＣ2不正Ｃ7だぞ。#※最近、USBメモリ抜き差しするから認識されにくいな。";
  ScenarioTable[0][104] = "ミルテ：ゲームファイルが足らんぞ。";
  ScenarioTable[0][105] = "ミルテ：ドライブにエラーが生じたぞ。";
  ScenarioTable[0][106] = "ミルテ：せっかくのおまけをあきらめるなんて・・・・・。";
  ScenarioTable[0][107] = "ミルテ：コピー中じゃ、しばらく待っててくれ。万が一、Ｃ5「応答なし」Ｃ7と出ても、×ボタンはＣ2クリックしないでくれ。";
}

// clang-format on

void Form::近日公開設定() {
  CollectionPage = 0;
  for (auto& variant : ComingSoonTable) {
    for (auto& page : variant) {
      for (auto& row : page) {
        for (int& item : row) item = -1;
      }
    }
  }
  // Only the first episode of each variant is out so far.
  ComingSoonTable[0][0][0][0] = 0;
  ComingSoonTable[1][0][0][0] = 0;
}

}  // namespace zel
