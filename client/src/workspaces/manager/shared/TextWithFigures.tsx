// A text that mixes Arabic words with figures (amounts, numbers, phones, codes such as D2-1017):
// each Latin token that holds a digit is isolated left to right in tabular digits, the words keep
// the reading direction around them. Brackets stay outside, so they mirror with the sentence.
const FIGURES = /([\w$#%+\-\u2212.,:/@]*\d[\w$#%+\-\u2212.,:/@]*)/;

export function TextWithFigures({ text }: { text: string }) {
  const parts = text.split(FIGURES);
  return (
    <>
      {parts.map((part, index) =>
        index % 2 === 1 ? (
          <span key={index} className="zv-num" dir="ltr">
            {part}
          </span>
        ) : (
          part
        ),
      )}
    </>
  );
}
